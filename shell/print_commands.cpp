#include "shell/print_commands.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>

#include "resources/ui_texts.h"
#include "shell/print_setup_dlg.h"
#include "shell/text_printer.h"

namespace {


}  // namespace

CPrintCommands::CPrintCommands(QWidget* owner, CMessageSink& messages, std::function<QString()> text,
                               std::function<std::optional<QFont>()> font)
    : m_owner(owner),
      m_messages(messages),
      m_text(std::move(text)),
      m_font(std::move(font)),
      m_printerNames([] { return QPrinterInfo::availablePrinterNames(); }),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

CPrintCommands::~CPrintCommands() = default;

bool CPrintCommands::HavePrinter() {
  // A printer record that writes a file (tests set one) needs no printer.
  if (!m_printer->outputFileName().isEmpty() || !m_printerNames().isEmpty()) return true;
  m_messages.ShowMessage(ui::kNoPrinterMessage);
  return false;
}

int CPrintCommands::Print(QPrinter& printer) {
  if (m_title) printer.setDocName(m_title());
  const std::optional<QFont> chosen = m_font();
  return CTextPrinter(m_text(), chosen ? *chosen : QFont()).Print(printer);
}

void CPrintCommands::OnFilePrint() {
  if (!HavePrinter()) return;
  QPrintDialog dialog(m_printer.get(), m_owner);
  if (dialog.exec() == QDialog::Accepted) Print(*m_printer);
}

void CPrintCommands::OnFilePrintPreview() {
  if (!HavePrinter()) return;
  QPrintPreviewDialog preview(m_printer.get(), m_owner);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [this](QPrinter* printer) { Print(*printer); });
  if (auto* pages = preview.findChild<QPrintPreviewWidget*>()) {
    if (m_nPreviewPages == 2) pages->setViewMode(QPrintPreviewWidget::FacingPagesView);
    QObject::connect(pages, &QPrintPreviewWidget::previewChanged, [this, pages] {
      m_nPreviewPages = pages->viewMode() == QPrintPreviewWidget::FacingPagesView ? 2 : 1;
    });
  }
  preview.exec();
}

void CPrintCommands::OnFilePrintSetup() {
  if (!HavePrinter()) return;
  CPrintSetupDlg dialog(*m_printer, m_printerNames(), m_owner);
  dialog.exec();
}

bool CPrintCommands::PrintDirect(const std::string& printerName) {
  if (m_printer->outputFileName().isEmpty()) {
    if (!HavePrinter()) return false;
    const QPrinterInfo printer = printerName.empty() ? QPrinterInfo::defaultPrinter()
                                                     : QPrinterInfo::printerInfo(QString::fromStdString(printerName));
    if (printer.isNull()) {
      m_messages.ShowMessage(printerName.empty() ? std::string(ui::kNoPrinterMessage)
                                                 : ui::PrinterNotFoundMessage(printerName));
      return false;
    }
    m_printer->setPrinterName(printer.printerName());
  }
  return Print(*m_printer) > 0;
}

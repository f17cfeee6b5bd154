#include "shell/print_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>

#include "resources/ui_texts.h"
#include "shell/commands.h"
#include "shell/print_setup_dlg.h"
#include "shell/text_printer.h"

namespace {

// The preview command's name as its tool tip gives it.
QString PreviewCaption() { return ToolTipOf(CommandInfo(ui::ID_FILE_PRINT_PREVIEW)); }

// The toolkit's own print dialog proposes a file of its choosing (on X11 the
// job's name in the working folder, or in the home folder); where it has a
// field for the file's name, that field gets `file`. Giving the printer record
// an output file instead would turn the record from its printer to the file,
// whichever the user then chose.
void ProposeOutputFile(QPrintDialog& dialog, const QString& file) {
  if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) field->setText(file);
}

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

QString CPrintCommands::Title() const { return m_title ? m_title() : QString(); }

QString CPrintCommands::ProposedOutputFile() const {
  const QString path = m_pathName ? m_pathName() : QString();
  const QString folder = path.isEmpty() ? QDir::currentPath() : QFileInfo(path).absolutePath();
  const QString title = Title();
  const QString stem = QFileInfo(title).completeBaseName();
  return QDir(folder).filePath((stem.isEmpty() ? title : stem) + QStringLiteral(".pdf"));
}

int CPrintCommands::Print(QPrinter& printer) {
  printer.setDocName(Title());
  const std::optional<QFont> chosen = m_font();
  return CTextPrinter(m_text(), chosen ? *chosen : QFont(), Title()).Print(printer);
}

void CPrintCommands::OnFilePrint() {
  if (!HavePrinter()) return;
  m_printer->setDocName(Title());
  QPrintDialog dialog(m_printer.get(), m_owner);
  ProposeOutputFile(dialog, ProposedOutputFile());
  if (dialog.exec() == QDialog::Accepted) Print(*m_printer);
}

void CPrintCommands::OnFilePrintPreview() {
  if (!HavePrinter()) return;
  m_printer->setDocName(Title());
  QPrintPreviewDialog preview(m_printer.get(), m_owner);
  preview.setWindowTitle(PreviewCaption() + QStringLiteral(" - ") + Title());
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

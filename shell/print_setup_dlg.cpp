/*
 * Lets the user choose printer, paper and orientation for a QPrinter that the caller owns and that
 * must outlive the dialog. The constructor fills the controls from the record and connects them
 * last; from then on another printer refills the paper list through FillPapers. The record is only
 * read until exec sees the dialog accepted and has Apply carry the controls' state into it.
 */
#include "shell/print_setup_dlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "document/qt/dialog_units.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Paper for a printer the system tells nothing about.
QList<QPageSize> CommonPapers() {
  QList<QPageSize> papers;
  for (const QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::JisB4,
                                         QPageSize::JisB5, QPageSize::Letter, QPageSize::Legal, QPageSize::Postcard}) {
    papers.append(QPageSize(id));
  }
  return papers;
}

// A label that names the control it stands before, whose mnemonic focuses it.
QLabel* LabelFor(QWidget* buddy, const char* caption, const QRect& rect, QWidget* parent) {
  auto* label = new QLabel(Utf8(caption), parent);
  label->setBuddy(buddy);
  label->setGeometry(rect);
  return label;
}

}  // namespace

CPrintSetupDlg::CPrintSetupDlg(QPrinter& printer, const QStringList& printerNames, QWidget* owner)
    : QDialog(owner), m_printer(printer) {
  const CDialogUnits units = CDialogUnits::SetUpDialog(*this, Utf8("ﾌﾟﾘﾝﾀの設定"), 260, 121);

  // In tabbing order; the group boxes go under the controls they frame.
  m_printerBox = new QComboBox(this);
  m_printerBox->addItems(printerNames);
  m_printerBox->setGeometry(units.Rect(70, 20, 175, 12));
  m_paperBox = new QComboBox(this);
  m_paperBox->setGeometry(units.Rect(50, 65, 110, 12));
  m_portrait = new QRadioButton(Utf8("縦(&O)"), this);
  m_portrait->setGeometry(units.Rect(181, 63, 60, 12));
  m_landscape = new QRadioButton(Utf8("横(&A)"), this);
  m_landscape->setGeometry(units.Rect(181, 77, 60, 12));
  auto* ok = new QPushButton(Utf8("OK"), this);
  ok->setGeometry(units.Rect(149, 100, 50, 14));
  ok->setDefault(true);
  auto* cancel = new QPushButton(Utf8("ｷｬﾝｾﾙ"), this);
  cancel->setGeometry(units.Rect(203, 100, 50, 14));
  for (QComboBox* box : {m_printerBox, m_paperBox}) {
    // As tall as the box needs, centred where the template puts it.
    const QRect place = box->geometry();
    // The middle stays and the height changes: a place from y 40, 20 high, has its centre at 49,
    // so a box 30 high starts at 34.
    box->setGeometry(QRect(place.x(), place.center().y() - box->sizeHint().height() / 2, place.width(),
                           box->sizeHint().height()));
  }

  auto* printerGroup = new QGroupBox(Utf8("ﾌﾟﾘﾝﾀ"), this);
  printerGroup->setGeometry(units.GroupRect(7, 7, 246, 40));
  LabelFor(m_printerBox, "ﾌﾟﾘﾝﾀ名(&N):", units.Rect(15, 22, 52, 8), this);
  auto* paperGroup = new QGroupBox(Utf8("用紙"), this);
  paperGroup->setGeometry(units.GroupRect(7, 52, 160, 42));
  LabelFor(m_paperBox, "ｻｲｽﾞ(&Z):", units.Rect(15, 67, 34, 8), this);
  auto* orientationGroup = new QGroupBox(Utf8("印刷の向き"), this);
  orientationGroup->setGeometry(units.GroupRect(173, 52, 80, 42));
  for (QGroupBox* group : {printerGroup, paperGroup, orientationGroup}) {
    group->setFocusPolicy(Qt::NoFocus);
    // Made after the controls, the group boxes would otherwise lie over them and take their
    // clicks.
    group->lower();
  }

  int chosen = m_printerBox->findText(printer.printerName());
  // findText gives -1 for a name that is not in the list, such as the empty one.
  if (chosen < 0) chosen = m_printerBox->findText(QPrinterInfo::defaultPrinterName());
  m_printerBox->setCurrentIndex(std::max(chosen, 0));
  // Read back rather than taken from `chosen`: with no printers the index stays -1, and Apply then
  // sees no change.
  m_nFirstPrinter = m_printerBox->currentIndex();
  m_printerBox->setEnabled(m_printerBox->count() > 0);
  const QPageLayout layout = printer.pageLayout();
  FillPapers(m_printerBox->currentText(), layout.pageSize());
  (layout.orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);

  // Connected only now, so that the preselection above does not fill the papers a second time.
  // ChosenPaper returns a copy, taken before FillPapers clears the box it comes from.
  connect(m_printerBox, &QComboBox::currentTextChanged, this,
          [this](const QString& name) { FillPapers(name, ChosenPaper()); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CPrintSetupDlg::exec() {
  const int result = QDialog::exec();
  // Apply hangs on this call alone: a dialog shown by show() or open() would leave the record
  // untouched even on OK.
  if (result == QDialog::Accepted) Apply();
  return result;
}

void CPrintSetupDlg::FillPapers(const QString& printerName, const QPageSize& wanted) {
  QList<QPageSize> papers;
  const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
  if (!info.isNull()) papers = info.supportedPageSizes();
  if (papers.isEmpty()) papers = CommonPapers();
  m_paperBox->clear();
  int chosen = -1;
  for (const QPageSize& paper : papers) {
    // The count before adding is the row this paper gets: 2 for the third. The first match wins,
    // whatever name the printer gives the size.
    if (chosen < 0 && paper.isEquivalentTo(wanted)) chosen = m_paperBox->count();
    m_paperBox->addItem(paper.name(), QVariant::fromValue(paper));
  }
  if (chosen < 0 && wanted.isValid()) {
    // What the record has, even when the printer does not list it.
    m_paperBox->insertItem(0, wanted.name(), QVariant::fromValue(wanted));
    chosen = 0;
  }
  // Without a match and without a valid `wanted`, the first paper is chosen.
  m_paperBox->setCurrentIndex(std::max(chosen, 0));
}

// With no current item this is an invalid QPageSize, which both FillPapers and Apply test for.
QPageSize CPrintSetupDlg::ChosenPaper() const { return m_paperBox->currentData().value<QPageSize>(); }

void CPrintSetupDlg::Apply() {
  if (m_printerBox->currentIndex() != m_nFirstPrinter) {
    // A printer chosen: printing goes to it, no longer to a file.
    m_printer.setOutputFileName(QString());
    m_printer.setPrinterName(m_printerBox->currentText());
  }
  // Paper and orientation are set even when the printer stays the same.
  if (const QPageSize paper = ChosenPaper(); paper.isValid()) m_printer.setPageSize(paper);
  m_printer.setPageOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

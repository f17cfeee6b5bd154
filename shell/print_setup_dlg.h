#ifndef QUIPSTER_SHELL_PRINT_SETUP_DLG_H_
#define QUIPSTER_SHELL_PRINT_SETUP_DLG_H_

#include <QDialog>
#include <QPageSize>
#include <QStringList>

class QComboBox;
class QPrinter;
class QPushButton;
class QRadioButton;

// "ﾌﾟﾘﾝﾀの設定": the printer, its paper and the orientation for the printing
// and previews that follow, with OK and ｷｬﾝｾﾙ; it prints nothing. OK puts
// the choice into the printer record, Cancel leaves the record as it was.
// The printer changes only when another one is chosen, so a record that
// prints to a file keeps doing so while only its paper changes. Laid out in
// dialog units.
class CPrintSetupDlg final : public QDialog {
  Q_OBJECT

 public:
  // `printerNames` are the printers to choose from; the record's own is
  // chosen at first, or else the default printer, or else the first.
  CPrintSetupDlg(QPrinter& printer, const QStringList& printerNames, QWidget* owner);

  // Runs the dialog; on OK the choice goes into the printer record.
  int exec() override;

  QComboBox* PrinterBox() const { return m_printerBox; }
  QComboBox* PaperBox() const { return m_paperBox; }
  QRadioButton* Portrait() const { return m_portrait; }
  QRadioButton* Landscape() const { return m_landscape; }

 private:
  // The paper sizes `printerName` takes (the common ones when the system
  // does not say), keeping `wanted` chosen when it is among them.
  void FillPapers(const QString& printerName, const QPageSize& wanted);
  QPageSize ChosenPaper() const;
  void Apply();

  QPrinter& m_printer;
  QComboBox* m_printerBox;
  QComboBox* m_paperBox;
  QRadioButton* m_portrait;
  QRadioButton* m_landscape;
  int m_nFirstPrinter = -1;
};

#endif  // QUIPSTER_SHELL_PRINT_SETUP_DLG_H_

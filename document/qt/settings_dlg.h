#ifndef QUIPSTER_DOCUMENT_SETTINGS_DLG_H_
#define QUIPSTER_DOCUMENT_SETTINGS_DLG_H_

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/settings_dialog_runner.h"
#include "document/message_sink.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "詳細設定": the frequency level as five radio buttons, the two strip
// switches, and two buttons that give the mode the dialog points at other
// rules: one loads a mode file, one the built-in mode. The mode's name heads
// the level choice, with the mode file's path under it (elided in the
// middle, whole in its tooltip; "（組み込み）" for the built-in mode). Laid
// out in dialog units. Tabbing goes as the dialog reads, in the order the
// controls are made: the levels, the switches, the two mode buttons, OK and
// ｷｬﾝｾﾙ; so the dialog opens with the focus on the levels, and OK is the
// default button. The level buttons are one tab stop, the checked one (the
// first while none is checked); the arrow keys move the focus and the
// choice together, round the group.
class CSettingsDlg final : public QDialog {
  Q_OBJECT

 public:
  // The controls' identifiers.
  enum Control { IDOK = 1, IDCANCEL = 2, IDC_HTML = 1000, IDC_CPP = 1001, IDC_LEVEL_FIRST = 1002,
                 IDC_LOAD = 1008, IDC_BUILT_IN = 1009, IDC_MODE_PATH = 1010, IDC_MODE_NAME = 1014 };

  CSettingsDlg(QWidget* owner, CMessageSink& messages);

  // Not owned; set before the dialog runs.
  CMode* m_pMode = nullptr;
  bool m_bHtmlCut = false;
  bool m_bCppCut = false;
  int m_nFrequency = -1;

  // Shows the members in the controls, runs the dialog, and on OK takes the
  // controls' values back into the members.
  int exec() override;
  // Into the controls (false) or out of them (true).
  void DoDataExchange(bool saveAndValidate);
  // The load button: asks for a mode file and loads it into the mode.
  void OnLoadFile();
  // The built-in mode button: gives the mode the built-in rules.
  void OnBuiltInMode();

  // Where the load button's file dialog starts for `mode`: in the folder of
  // its file, or, for the built-in mode, in the first of `samples` (where
  // the sample modes may be) that is a folder; else nowhere in particular
  // (the working directory).
  static std::string ModeFileFolder(const CMode* mode, const std::vector<std::string>& samples);
  // Where the sample modes may be, in order: beside the program, as
  // `share/quipster` next to its `bin` (an installed program, wherever its
  // prefix, and one run from its build folder, which has the samples
  // there), then where the build meant them to be installed.
  static std::vector<std::string> SampleModeFolders();

  // How the load button asks for a file; a file dialog unless replaced.
  void SetFileChooser(std::function<std::optional<std::string>()> chooser) { m_chooseFile = std::move(chooser); }

  QWidget* Item(int id) const;
  QString ModeCaption() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The mode's name, read in the mode's encoding, heads the level choice;
  // its file's path stands under it.
  void ShowMode();
  // After either mode button, as after a file dialog: OK is next.
  void FocusOk();
  // Makes the checked level button the group's one tab stop.
  void UpdateLevelTabStop();
  // Moves the focus and the choice `by` buttons on from `from`, round the
  // group.
  void MoveLevel(int from, int by);

  CMessageSink& m_messages;
  QRadioButton* m_levels[5];
  QCheckBox* m_html;
  QCheckBox* m_cpp;
  QPushButton* m_load;
  QPushButton* m_builtIn;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QLabel* m_modePath;
  QGroupBox* m_modeBox;
  QGroupBox* m_filterBox;
  std::function<std::optional<std::string>()> m_chooseFile;
};

// Runs CSettingsDlg for the document's settings command.
class CQtSettingsDialogRunner final : public CSettingsDialogRunner {
 public:
  CQtSettingsDialogRunner(QWidget* owner, CMessageSink& messages) : m_owner(owner), m_messages(messages) {}
  bool RunSettingsDialog(CMode& mode, CSettingsValues& values) override;

 private:
  QWidget* m_owner;
  CMessageSink& m_messages;
};

#endif  // QUIPSTER_DOCUMENT_SETTINGS_DLG_H_

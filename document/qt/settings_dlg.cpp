/*
 * Runs the modal settings dialog: five frequency levels, two filter check boxes and the choice of
 * a mode. RunSettingsDialog copies the caller's values into the dialog's members, exec moves them
 * to the controls and, after OK, back again, and the runner then hands them to the caller. The
 * mode takes another path: the two mode buttons change the caller's CMode at once through m_pMode,
 * so Cancel drops the levels and check boxes but keeps a mode already loaded. The level buttons
 * also get their own arrow key and Tab handling.
 */
#include "document/qt/settings_dlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "document/command_boundary.h"
#include "document/qt/dialog_units.h"
#include "document/qt/file_dialog.h"
#include "document/messages.h"
#include "document/mode_file_load.h"
#include "document/qt/text_display.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// What the path row shows for the built-in mode, which has no file.
constexpr const char* kBuiltInModeText = "（組み込み）";

// Moves one value between its member and its check box: into the member when saveAndValidate is
// true, into the box when it is false.
void ExchangeCheck(QCheckBox* box, bool& value, bool saveAndValidate) {
  if (saveAndValidate) {
    value = box->isChecked();
  } else {
    box->setChecked(value);
  }
}

}  // namespace

CSettingsDlg::CSettingsDlg(QWidget* owner, CMessageSink& messages) : QDialog(owner), m_messages(messages) {
  const CDialogUnits units = CDialogUnits::SetUpDialog(*this, Utf8("詳細設定"), 250, 111);

  // In the order of tabbing, which is the order the controls are made in.
  // The group boxes come last and are lowered, so that they are drawn
  // first, under the controls they frame.
  const char* levels[] = {"ほとんどなし", "少なめ", "普通", "多め", "いつも"};
  for (int i = 0; i < 5; ++i) {
    m_levels[i] = new QRadioButton(Utf8(levels[i]), this);
    // Rows stand 13 units apart and are 12 high, so that they do not overlap: level 2 is at 28 +
    // 13 * 2 = 54.
    m_levels[i]->setGeometry(units.Rect(17, 28 + 13 * i, 60, 12));
    m_levels[i]->installEventFilter(this);
    connect(m_levels[i], &QRadioButton::toggled, this, &CSettingsDlg::UpdateLevelTabStop);
  }
  // No button has been toggled yet, so the first call is made by hand; with none checked it makes
  // level 0 the tab stop.
  UpdateLevelTabStop();
  m_html = new QCheckBox(Utf8("HTML"), this);
  m_html->setGeometry(units.Rect(175, 62, 53, 15));
  m_cpp = new QCheckBox(Utf8("C++コメント"), this);
  m_cpp->setGeometry(units.Rect(175, 78, 53, 15));
  m_load = new QPushButton(Utf8("ﾌｧｲﾙﾛｰﾄﾞ..."), this);
  m_load->setGeometry(units.Rect(92, 56, 60, 15));
  // Without this the button would become the default while it has the focus, and Enter would press
  // it instead of OK.
  m_load->setAutoDefault(false);
  m_builtIn = new QPushButton(Utf8("組み込みモード"), this);
  m_builtIn->setGeometry(units.Rect(92, 73, 60, 15));
  m_builtIn->setAutoDefault(false);
  m_ok = new QPushButton(Utf8("OK"), this);
  m_ok->setGeometry(units.Rect(193, 7, 50, 14));
  m_ok->setDefault(true);
  m_cancel = new QPushButton(Utf8("ｷｬﾝｾﾙ"), this);
  m_cancel->setGeometry(units.Rect(193, 24, 50, 14));
  m_modePath = new QLabel(this);
  m_modePath->setGeometry(units.Rect(17, 16, 138, 8));
  m_modeBox = new QGroupBox(this);
  m_modeBox->setGeometry(units.GroupRect(7, 7, 155, 92));
  m_modeBox->setFocusPolicy(Qt::NoFocus);
  m_filterBox = new QGroupBox(Utf8("フィルタ"), this);
  m_filterBox->setGeometry(units.GroupRect(171, 53, 63, 46));
  m_filterBox->setFocusPolicy(Qt::NoFocus);
  m_modeBox->lower();
  m_filterBox->lower();

  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_load, &QPushButton::clicked, this, &CSettingsDlg::OnLoadFile);
  connect(m_builtIn, &QPushButton::clicked, this, &CSettingsDlg::OnBuiltInMode);
  // Held in a member so that the way of asking can be replaced. It reads m_pMode when called, as
  // the mode is set only after construction.
  m_chooseFile = [this]() -> std::optional<std::string> {
    CFileDialogRequest request;
    request.folder = ModeFileFolder(m_pMode, SampleModeFolders());
    return AskForFileName(this, request);
  };
}

// A mode loaded from a file starts the search in that file's folder; otherwise the first sample
// folder that exists is taken. An empty result makes the file dialog start in the working
// directory.
std::string CSettingsDlg::ModeFileFolder(const CMode* mode, const std::vector<std::string>& samples) {
  if (mode != nullptr && mode->GetPath() != CMode::kBuiltInPath) return FolderOf(mode->GetPath());
  // Where another mode is to be found, while none is chosen yet.
  for (const std::string& folder : samples) {
    // With an error code, a folder that cannot be examined counts as absent instead of throwing.
    std::error_code unknown;
    if (std::filesystem::is_directory(folder, unknown)) return folder;
  }
  return {};
}

std::vector<std::string> CSettingsDlg::SampleModeFolders() {
  const QByteArray program = QFile::encodeName(QCoreApplication::applicationDirPath());
  // For a program in /usr/bin this gives /usr/share/quipster. It comes before the folder fixed at
  // build time, so it wins when both exist.
  const std::filesystem::path beside = std::filesystem::path(program.toStdString()).parent_path() / "share" / "quipster";
  return {beside.lexically_normal().string(), QUIPSTER_SAMPLE_MODES_DIR};
}

// The controls must be filled before the modal loop starts. They are read back only after OK, so
// that after Cancel the members still hold what they were given.
int CSettingsDlg::exec() {
  DoDataExchange(false);
  const int result = QDialog::exec();
  if (result == QDialog::Accepted) DoDataExchange(true);
  return result;
}

void CSettingsDlg::DoDataExchange(bool saveAndValidate) {
  ExchangeCheck(m_html, m_bHtmlCut, saveAndValidate);
  ExchangeCheck(m_cpp, m_bCppCut, saveAndValidate);
  if (saveAndValidate) {
    // Stays -1 when no level is checked.
    m_nFrequency = -1;
    for (int i = 0; i < 5; ++i) {
      if (m_levels[i]->isChecked()) m_nFrequency = i;
    }
  } else {
    // Exclusive buttons cannot all be cleared while they are exclusive.
    for (QRadioButton* level : m_levels) level->setAutoExclusive(false);
    // A frequency outside 0 to 4 leaves all five cleared. Each change also fires toggled, which
    // keeps the tab stop in step.
    for (int i = 0; i < 5; ++i) m_levels[i]->setChecked(i == m_nFrequency);
    for (QRadioButton* level : m_levels) level->setAutoExclusive(true);
  }
  if (m_pMode != nullptr) ShowMode();
}

void CSettingsDlg::OnLoadFile() {
  // The file is asked for even without a mode, but then nothing is loaded. A cancelled choice
  // changes nothing except the focus.
  if (const std::optional<std::string> path = m_chooseFile(); path && m_pMode != nullptr) {
    // Out of memory, the mode stays as it was.
    RunCommand(m_messages, [&] {
      const CStatus load = LoadModeFile(*m_pMode, *path);
      if (const std::string message = ModeLoadMessage(load); !message.empty()) m_messages.ShowMessage(message);
      // A failed load ends in the built-in mode, not in the one that was set before. The load's
      // own message, if it has one, comes before the general one.
      if (!load.ok()) {
        m_messages.ShowMessage(kModeLoadFailedMessage);
        m_pMode->LoadBuiltIn();
      }
    });
    // Done after the command whatever its outcome, so that the caption and path match the mode now
    // in place.
    ShowMode();
  }
  FocusOk();
}

void CSettingsDlg::OnBuiltInMode() {
  if (m_pMode != nullptr) {
    m_pMode->LoadBuiltIn();
    ShowMode();
  }
  FocusOk();
}

// Puts the focus on OK after a mode button, so that Enter then accepts the dialog.
void CSettingsDlg::FocusOk() {
  m_ok->setFocus();
  m_ok->setDefault(true);
}

// Lets Tab stop at one level, the checked one or the first when none is; the others take the focus
// by a click. Without this Tab would visit all five.
void CSettingsDlg::UpdateLevelTabStop() {
  int stop = 0;
  for (int i = 0; i < 5; ++i) {
    if (m_levels[i]->isChecked()) stop = i;
  }
  for (int i = 0; i < 5; ++i) m_levels[i]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void CSettingsDlg::MoveLevel(int from, int by) {
  // Wraps round at both ends: from 0 by -1 gives 4 % 5 = 4, from 4 by 1 gives 10 % 5 = 0. Adding 5
  // keeps the dividend from going negative, as % would keep the sign.
  const int to = (from + by + 5) % 5;
  m_levels[to]->setFocus(Qt::TabFocusReason);
  m_levels[to]->setChecked(true);
}

// Takes the arrow keys before a level button sees them, so that they move focus and check together
// and wrap round. Returning true stops the button from handling the key as well.
bool CSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    for (int i = 0; i < 5; ++i) {
      // Arrows on the numeric keypad carry KeypadModifier and count as plain ones; with Shift,
      // Ctrl or Alt the key goes on to the usual handling.
      if (watched != m_levels[i] || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) continue;
      switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
          MoveLevel(i, -1);
          return true;
        case Qt::Key_Down:
        case Qt::Key_Right:
          MoveLevel(i, 1);
          return true;
        default:
          break;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Finds a control by its template id, null for an unknown one. The levels use five consecutive
// ids: IDC_LEVEL_FIRST + 2 is m_levels[2].
QWidget* CSettingsDlg::Item(int id) const {
  switch (id) {
    case IDOK: return m_ok;
    case IDCANCEL: return m_cancel;
    case IDC_HTML: return m_html;
    case IDC_CPP: return m_cpp;
    case IDC_LOAD: return m_load;
    case IDC_BUILT_IN: return m_builtIn;
    case IDC_MODE_PATH: return m_modePath;
    case IDC_MODE_NAME: return m_modeBox;
    default:
      if (id >= IDC_LEVEL_FIRST && id < IDC_LEVEL_FIRST + 5) return m_levels[id - IDC_LEVEL_FIRST];
      return nullptr;
  }
}

QString CSettingsDlg::ModeCaption() const { return m_modeBox->title(); }

// Needs m_pMode set, which the callers check. The name is decoded in the mode's own encoding, the
// path as a local file name.
void CSettingsDlg::ShowMode() {
  m_modeBox->setTitle(DecodeText(m_pMode->GetName(), m_pMode->GetEncoding()));
  const std::string& path = m_pMode->GetPath();
  if (path == CMode::kBuiltInPath) {
    m_modePath->setText(Utf8(kBuiltInModeText));
    // Clears the full path left by a mode file shown earlier.
    m_modePath->setToolTip(QString());
    return;
  }
  const QString decoded = QFile::decodeName(QByteArray::fromStdString(path));
  const int room = m_modePath->contentsRect().width();
  // Cutting in the middle keeps the start of the path and the file name in view; the tool tip has
  // it whole.
  m_modePath->setText(m_modePath->fontMetrics().elidedText(decoded, Qt::ElideMiddle, room));
  m_modePath->setToolTip(decoded);
}

bool CQtSettingsDialogRunner::RunSettingsDialog(CMode& mode, CSettingsValues& values) {
  CSettingsDlg dialog(m_owner, m_messages);
  dialog.m_pMode = &mode;
  dialog.m_bHtmlCut = values.htmlCut;
  dialog.m_bCppCut = values.cppCut;
  dialog.m_nFrequency = values.frequency;
  if (dialog.exec() != QDialog::Accepted) return false;
  // The braces fill the members by position, so this order has to follow the declaration of
  // CSettingsValues. After Cancel this is not reached and values stays untouched.
  values = {dialog.m_nFrequency, dialog.m_bHtmlCut, dialog.m_bCppCut};
  return true;
}

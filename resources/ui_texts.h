#ifndef QUIPSTER_RESOURCES_UI_TEXTS_H_
#define QUIPSTER_RESOURCES_UI_TEXTS_H_

// The viewer's texts and command tables: the main menu, the accelerators,
// the tool bar, the command prompts and the status bar's panes. UTF-8.

#include <string>
#include <vector>

namespace ui {

// Command identifiers.
enum Command : int {
  kSeparator = 0,
  kSubmenu = -1,
  ID_FILE_RELOAD = 32771,
  ID_SETTINGS_FONT = 32772,
  ID_SETTINGS_DETAIL = 32773,
  ID_VIEW_ENCODING_AUTO = 32774,
  ID_VIEW_ENCODING_CP932 = 32775,
  ID_VIEW_ENCODING_UTF8 = 32776,
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_DIRECT = 57608,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_FILE_MRU_FILE1 = 57616,
  ID_EDIT_COPY = 57634,
  ID_EDIT_SELECT_ALL = 57642,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
};

inline constexpr const char* kAppTitle = "Quipster";
inline constexpr const char* kIdlePrompt = "ﾚﾃﾞｨ";
inline constexpr const char* kRecentFilesPlaceholder = "最新のﾌｧｲﾙ";
inline constexpr const char* kRecentFilePrompt = "指定のﾌｧｲﾙを開く";
inline constexpr const char* kOpenDialogTitle = "開く";
inline constexpr const char* kSaveAsDialogTitle = "名前を付けて保存";
inline constexpr const char* kAllFilesFilter = "すべてのﾌｧｲﾙ (*.*)";
// Save As asks before it replaces a file: another one, or the open one,
// whose own text would be gone. The answers, いいえ the default.
std::string ReplaceFileQuestion(const std::string& path, bool openFile);
inline constexpr const char* kYes = "はい(&Y)";
inline constexpr const char* kNo = "いいえ(&N)";
// Printing finds no printer at all, or not the one named.
inline constexpr const char* kNoPrinterMessage = "ﾌﾟﾘﾝﾀがｲﾝｽﾄｰﾙされていないため、印刷できません。";
std::string PrinterNotFoundMessage(const std::string& name);
inline constexpr const char* kUnregisteredMessage =
    "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘのｴﾝﾄﾘは削除されています、また INI ﾌｧｲﾙも削除されました。";

struct MenuItem {
  int command;          // kSeparator for a separator, kSubmenu for a submenu
  const char* caption;  // "&" marks the mnemonic; after a tab, the keys shown
  std::vector<MenuItem> items = {};  // of a submenu
};

struct Menu {
  const char* caption;
  std::vector<MenuItem> items;
};

// The main menu bar, left to right.
const std::vector<Menu>& MainMenu();

struct Accelerator {
  int command;
  const char* keys;  // as QKeySequence reads them
};

const std::vector<Accelerator>& Accelerators();

// The tool bar's buttons, left to right; kSeparator between groups.
const std::vector<int>& ToolBarButtons();

// The prompt of a command: the status bar text, then after a line feed the
// tool tip (absent for some). Empty for a command without one.
const char* CommandPrompt(int command);

// The status bar's indicator panes, left to right: the text shown while the
// lock is on.
inline constexpr const char* kIndicatorKana = "ｶﾅ";
inline constexpr const char* kIndicatorCaps = "CAP";
inline constexpr const char* kIndicatorNum = "NUM";
inline constexpr const char* kIndicatorScroll = "SCRL";

}  // namespace ui

#endif  // QUIPSTER_RESOURCES_UI_TEXTS_H_

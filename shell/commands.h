#ifndef QUIPSTER_SHELL_COMMANDS_H_
#define QUIPSTER_SHELL_COMMANDS_H_

// The viewer's commands. Each is one row of one table, which says all that
// makes it: its caption, its keys, its icon, its prompt and what answers it.
// The main frame makes one QAction of each row and builds the menu bar, the
// tool bar and the view's context menu from the layouts below, which name
// the commands only; the accelerators are the actions' keys. Texts are
// UTF-8.

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

class CMainFrame;

namespace ui {

// The commands by name, for the layouts and for whoever must name one (the
// tests, the print preview's title). The first three stand in a layout for
// something else than a command, and have no row.
enum Command : int {
  kSeparator,
  kSubmenu,
  kRecentFiles,  // where the recent files are listed in the File menu
  ID_FILE_NEW,
  ID_FILE_OPEN,
  ID_FILE_RELOAD,
  ID_FILE_SAVE_AS,
  ID_FILE_PRINT,
  ID_FILE_PRINT_PREVIEW,
  ID_FILE_PRINT_SETUP,
  ID_APP_EXIT,
  ID_EDIT_COPY,
  ID_EDIT_SELECT_ALL,
  ID_EDIT_FIND,
  ID_EDIT_FIND_NEXT,
  ID_EDIT_FIND_PREVIOUS,
  ID_EDIT_GOTO_LINE,
  ID_EDIT_COPY_COMMAND,
  ID_VIEW_TOOLBAR,
  ID_VIEW_STATUS_BAR,
  ID_VIEW_ENCODING_AUTO,
  ID_VIEW_ENCODING_CP932,
  ID_VIEW_ENCODING_UTF8,
  ID_VIEW_ENCODING_EUCJP,
  ID_VIEW_ENCODING_UTF16LE,
  ID_VIEW_ENCODING_UTF16BE,
  ID_VIEW_ZOOM_IN,
  ID_VIEW_ZOOM_OUT,
  ID_VIEW_ZOOM_RESET,
  ID_VIEW_ROLL_PREVIOUS,
  ID_VIEW_ROLL_NEXT,
  ID_VIEW_CHANGES,
  ID_VIEW_NEXT_CHANGE,
  ID_VIEW_PREVIOUS_CHANGE,
  ID_SETTINGS_FONT,
  ID_SETTINGS_DETAIL,
  ID_APP_ABOUT,
};

}  // namespace ui

struct CCommandIcon {
  const char* themeName = nullptr;  // the freedesktop.org name; none, no icon
  const char* image = nullptr;      // ours, where the desktop's theme has none
};

struct CCommandInfo {
  ui::Command command;
  const char* caption;       // "&" marks the mnemonic; after a tab, the key shown
  QList<QKeySequence> keys;  // the first is the one a caption shows
  CCommandIcon icon;
  const char* prompt;             // the status bar's text; after a line feed, the tool tip
  void (CMainFrame::*handler)();  // a command of the frame's own, or a signal
                                  // by which it passes the command on
};

// Every command, in the order of the menus.
const std::vector<CCommandInfo>& Commands();
// The row of `command`, which must be a command and not a layout's stand-in.
const CCommandInfo& CommandInfo(ui::Command command);

// The halves of a command's prompt.
QString StatusTipOf(const CCommandInfo& info);
QString ToolTipOf(const CCommandInfo& info);
// The icon from the desktop's theme, else ours; null for a command without.
QIcon IconOf(const CCommandInfo& info);

// An entry of a menu: a command, a separator, the recent files, or a
// submenu whose commands are one choice.
struct CMenuEntry {
  ui::Command command;
  const char* caption = nullptr;          // of a submenu
  std::vector<ui::Command> choices = {};  // of a submenu
};

struct CMenuLayout {
  const char* caption;
  std::vector<CMenuEntry> entries;
};

// The menu bar, left to right.
const std::vector<CMenuLayout>& MenuBarLayout();
// The tool bar's buttons, left to right; kSeparator between groups.
const std::vector<ui::Command>& ToolBarLayout();
// The view's context menu, top to bottom.
const std::vector<ui::Command>& ContextMenuLayout();

#endif  // QUIPSTER_SHELL_COMMANDS_H_

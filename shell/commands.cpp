#include "shell/commands.h"

#include <algorithm>
#include <cstdlib>

#include "resources/ui_texts.h"
#include "shell/main_frame.h"

using namespace ui;

// The local static is built at the first call, so even a caller that runs during another file's
// static initialisation finds it complete. Later calls return the same vector, and as it is const,
// references to its rows stay good while the program runs.
const std::vector<CCommandInfo>& Commands() {
  // Rows are filled by position, so the members of CCommandInfo can't be reordered without them.
  // Empty braces in third place mean no key, in fourth no icon. The key after a caption's tab is
  // plain text apart from the key list, so the two must be changed together; ID_EDIT_COPY shows
  // Ctrl+C and has Ctrl+Insert as a second key that its caption doesn't mention.
  static const std::vector<CCommandInfo> commands = {
      {ID_FILE_NEW,
       "新規作成(&N)\tCtrl+N",
       {Qt::CTRL | Qt::Key_N},
       {},
       "新規に何かを作成\n!?",
       &CMainFrame::FileNewRequested},
      {ID_FILE_OPEN,
       "開く(&O)...\tCtrl+O",
       {Qt::CTRL | Qt::Key_O},
       {"document-open", ":/toolbar/open.png"},
       "既存のﾌｧｲﾙを開く\n開く",
       &CMainFrame::FileOpenRequested},
      {ID_FILE_RELOAD,
       "改めて開く(&M)\tCtrl+R",
       {Qt::CTRL | Qt::Key_R},
       {"view-refresh", ":/toolbar/reload.png"},
       "ファイルを改めて開きます。\n再ロード",
       &CMainFrame::FileReloadRequested},
      {ID_FILE_SAVE_AS,
       "名前を付けて保存(&A)...",
       {},
       {"document-save-as", ":/toolbar/save_as.png"},
       "作業中のﾌｧｲﾙに名前を付けて保存\n名前をつけて保存",
       &CMainFrame::FileSaveAsRequested},
      {ID_FILE_PRINT,
       "印刷(&P)...\tCtrl+P",
       {Qt::CTRL | Qt::Key_P},
       {"document-print", ":/toolbar/print.png"},
       "作業中のﾌｧｲﾙを印刷\n印刷",
       &CMainFrame::FilePrintRequested},
      {ID_FILE_PRINT_PREVIEW,
       "印刷ﾌﾟﾚﾋﾞｭｰ(&V)",
       {},
       {},
       "ﾌﾙｽｸﾘｰﾝで表示\n印刷ﾌﾟﾚﾋﾞｭｰ",
       &CMainFrame::FilePrintPreviewRequested},
      {ID_FILE_PRINT_SETUP,
       "ﾌﾟﾘﾝﾀの設定(&R)...",
       {},
       {},
       "ﾌﾟﾘﾝﾀ/印刷設定の変更\nﾌﾟﾘﾝﾀの設定",
       &CMainFrame::FilePrintSetupRequested},
      // Ctrl+Q as on every desktop here; the menu shows it from the key.
      {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", {Qt::CTRL | Qt::Key_Q}, {}, "ｱﾌﾟﾘｹｰｼｮﾝを終了\n終了", &CMainFrame::OnAppExit},
      {ID_EDIT_COPY,
       "ｺﾋﾟｰ(&C)\tCtrl+C",
       {Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert},
       {"edit-copy", ":/toolbar/copy.png"},
       "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟ-",
       &CMainFrame::OnEditCopy},
      {ID_EDIT_SELECT_ALL,
       "全て選択(&A)\tCtrl+A",
       {Qt::CTRL | Qt::Key_A},
       {},
       "ﾌｧｲﾙ全体を選択\nすべて選択",
       &CMainFrame::OnEditSelectAll},
      // Finding and going to a line.
      {ID_EDIT_FIND, "検索(&F)...\tCtrl+F", {Qt::CTRL | Qt::Key_F}, {}, "文字列を検索\n検索", &CMainFrame::OnEditFind},
      {ID_EDIT_FIND_NEXT,
       "次を検索(&N)\tF3",
       {Qt::Key_F3},
       {},
       "次の一致を検索\n次を検索",
       &CMainFrame::OnEditFindNext},
      {ID_EDIT_FIND_PREVIOUS,
       "前を検索(&P)\tShift+F3",
       {Qt::SHIFT | Qt::Key_F3},
       {},
       "前の一致を検索\n前を検索",
       &CMainFrame::OnEditFindPrevious},
      {ID_EDIT_GOTO_LINE,
       "行へ移動(&G)...\tCtrl+G",
       {Qt::CTRL | Qt::Key_G},
       {},
       "指定の行へ移動\n行へ移動",
       &CMainFrame::OnEditGoToLine},
      // The filter's command line for the text shown.
      {ID_EDIT_COPY_COMMAND,
       "この結果のコマンドをコピー(&Q)",
       {},
       {},
       "この結果を同じように出す quip のｺﾏﾝﾄﾞﾗｲﾝをｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ\nｺﾏﾝﾄﾞをｺﾋﾟｰ",
       &CMainFrame::CopyRollCommandRequested},
      {ID_VIEW_TOOLBAR,
       "ﾂｰﾙ ﾊﾞｰ(&T)",
       {},
       {},
       "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示/非表示",
       &CMainFrame::OnViewToolBar},
      {ID_VIEW_STATUS_BAR,
       "ｽﾃｰﾀｽ ﾊﾞｰ(&S)",
       {},
       {},
       "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示",
       &CMainFrame::OnViewStatusBar},
      {ID_VIEW_ENCODING_AUTO,
       "自動判別",
       {},
       {},
       "ﾌｧｲﾙの文字コードを自動で判別して開き直す\n自動判別",
       &CMainFrame::EncodingAutoRequested},
      {ID_VIEW_ENCODING_CP932,
       "Shift_JIS",
       {},
       {},
       "ﾌｧｲﾙを Shift_JIS として開き直す\nShift_JIS",
       &CMainFrame::EncodingCp932Requested},
      {ID_VIEW_ENCODING_UTF8,
       "UTF-8",
       {},
       {},
       "ﾌｧｲﾙを UTF-8 として開き直す\nUTF-8",
       &CMainFrame::EncodingUtf8Requested},
      {ID_VIEW_ENCODING_EUCJP,
       "EUC-JP",
       {},
       {},
       "ﾌｧｲﾙを EUC-JP として開き直す\nEUC-JP",
       &CMainFrame::EncodingEucJpRequested},
      // UTF-16: the byte-order mark of a file decides over the one chosen.
      {ID_VIEW_ENCODING_UTF16LE,
       "UTF-16LE",
       {},
       {},
       "ﾌｧｲﾙを UTF-16 (ﾘﾄﾙｴﾝﾃﾞｨｱﾝ) として開き直す\nUTF-16LE",
       &CMainFrame::EncodingUtf16LeRequested},
      {ID_VIEW_ENCODING_UTF16BE,
       "UTF-16BE",
       {},
       {},
       "ﾌｧｲﾙを UTF-16 (ﾋﾞｯｸﾞｴﾝﾃﾞｨｱﾝ) として開き直す\nUTF-16BE",
       &CMainFrame::EncodingUtf16BeRequested},
      // Zoom: the text on screen only, Ctrl+= beside Ctrl++ for keyboards
      // that need Shift for the plus.
      {ID_VIEW_ZOOM_IN,
       "拡大(&I)\tCtrl++",
       {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal},
       {},
       "文字を大きく表示します。\n拡大",
       &CMainFrame::OnViewZoomIn},
      {ID_VIEW_ZOOM_OUT,
       "縮小(&O)\tCtrl+-",
       {Qt::CTRL | Qt::Key_Minus},
       {},
       "文字を小さく表示します。\n縮小",
       &CMainFrame::OnViewZoomOut},
      {ID_VIEW_ZOOM_RESET,
       "元の大きさ(&Z)\tCtrl+0",
       {Qt::CTRL | Qt::Key_0},
       {},
       "文字を元の大きさで表示します。\n元の大きさ",
       &CMainFrame::OnViewZoomReset},
      // The rolls kept of the file, without transforming it again.
      {ID_VIEW_ROLL_PREVIOUS,
       "前の結果(&B)\tAlt+Left",
       {Qt::ALT | Qt::Key_Left},
       {},
       "ひとつ前に書き換えた結果を表示\n前の結果",
       &CMainFrame::RollPreviousRequested},
      {ID_VIEW_ROLL_NEXT,
       "次の結果(&N)\tAlt+Right",
       {Qt::ALT | Qt::Key_Right},
       {},
       "ひとつ後に書き換えた結果を表示\n次の結果",
       &CMainFrame::RollNextRequested},
      // What the pass changed, marked on the text, and the way from change
      // to change.
      {ID_VIEW_CHANGES,
       "書き換えた箇所(&H)",
       {},
       {},
       "書き換えた箇所に色を付けて表示/非表示\n書き換えた箇所",
       &CMainFrame::OnViewChanges},
      {ID_VIEW_NEXT_CHANGE,
       "次の書き換え箇所(&X)\tF8",
       {Qt::Key_F8},
       {},
       "次の書き換えた箇所へ移動\n次の書き換え箇所",
       &CMainFrame::OnViewNextChange},
      {ID_VIEW_PREVIOUS_CHANGE,
       "前の書き換え箇所(&R)\tShift+F8",
       {Qt::SHIFT | Qt::Key_F8},
       {},
       "前の書き換えた箇所へ移動\n前の書き換え箇所",
       &CMainFrame::OnViewPreviousChange},
      {ID_SETTINGS_FONT,
       "フォント(&F)...",
       {},
       {"preferences-desktop-font", ":/toolbar/font.png"},
       "フォントや文字サイズの設定。\nフォント",
       &CMainFrame::FontRequested},
      {ID_SETTINGS_DETAIL,
       "Quip機能の設定(&S)...",
       {},
       {"preferences-system", ":/toolbar/settings.png"},
       "様々な機能の設定をします。\n詳細設定",
       &CMainFrame::SettingsRequested},
      {ID_APP_ABOUT,
       "ﾊﾞｰｼﾞｮﾝ情報(Quipster) (&A)...",
       {},
       {"help-about", ":/toolbar/about.png"},
       "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報",
       &CMainFrame::AboutRequested},
  };
  return commands;
}

const CCommandInfo& CommandInfo(Command command) {
  const std::vector<CCommandInfo>& commands = Commands();
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [command](const CCommandInfo& info) { return info.command == command; });
  // Unlike an assert, this also stops a release build. Without it, a command with a value but no
  // row would have the end iterator dereferenced below.
  if (found == commands.end()) std::abort();  // a layout's stand-in has no row
  return *found;
}

// Takes the first field alone: "既存のﾌｧｲﾙを開く\n開く" gives "既存のﾌｧｲﾙを開く". A prompt without a line feed
// would come back whole.
QString StatusTipOf(const CCommandInfo& info) {
  return QString::fromUtf8(info.prompt).section(QLatin1Char('\n'), 0, 0);
}

// With no end given, section() takes everything from the second field on, so the same prompt gives
// "開く". Without a line feed the tool tip would be empty.
QString ToolTipOf(const CCommandInfo& info) { return QString::fromUtf8(info.prompt).section(QLatin1Char('\n'), 1); }

QIcon IconOf(const CCommandInfo& info) {
  // A row with empty braces for its icon leaves both pointers null and ends here.
  if (info.icon.themeName == nullptr) return QIcon();
  // The second icon is used only where the theme lacks the name. Its ":/" path points into the
  // program's Qt resources, not to a file on disk.
  return QIcon::fromTheme(QString::fromLatin1(info.icon.themeName), QIcon(QString::fromLatin1(info.icon.image)));
}

// Each command of the table stands here once, the encodings inside the submenu. Within one menu
// the mnemonics must differ for a single key to choose an entry: 表示 already uses T, S, E, I, O, Z,
// B, N, H, X and R. The same letter in two menus does no harm, as N in ﾌｧｲﾙ and 編集.
const std::vector<CMenuLayout>& MenuBarLayout() {
  // An entry with one value leaves its caption and choices at their defaults. Only the kSubmenu
  // entry fills all three, having no row to take a caption from.
  static const std::vector<CMenuLayout> menus = {
      {"ﾌｧｲﾙ(&F)",
       {{ID_FILE_NEW},
        {ID_FILE_OPEN},
        {ID_FILE_RELOAD},
        {ID_FILE_SAVE_AS},
        {kSeparator},
        {ID_FILE_PRINT},
        {ID_FILE_PRINT_PREVIEW},
        {ID_FILE_PRINT_SETUP},
        {kSeparator},
        {kRecentFiles},
        {kSeparator},
        {ID_APP_EXIT}}},
      {"編集(&E)",
       {{ID_EDIT_COPY},
        {ID_EDIT_SELECT_ALL},
        {kSeparator},
        {ID_EDIT_FIND},
        {ID_EDIT_FIND_NEXT},
        {ID_EDIT_FIND_PREVIOUS},
        {ID_EDIT_GOTO_LINE},
        {kSeparator},
        {ID_EDIT_COPY_COMMAND}}},
      {"表示(&V)",
       {{ID_VIEW_TOOLBAR},
        {ID_VIEW_STATUS_BAR},
        {kSeparator},
        {kSubmenu, "文字コード(&E)", {ID_VIEW_ENCODING_AUTO, ID_VIEW_ENCODING_CP932, ID_VIEW_ENCODING_UTF8, ID_VIEW_ENCODING_EUCJP,
          ID_VIEW_ENCODING_UTF16LE, ID_VIEW_ENCODING_UTF16BE}},
        {kSeparator},
        {ID_VIEW_ZOOM_IN},
        {ID_VIEW_ZOOM_OUT},
        {ID_VIEW_ZOOM_RESET},
        {kSeparator},
        {ID_VIEW_ROLL_PREVIOUS},
        {ID_VIEW_ROLL_NEXT},
        {kSeparator},
        {ID_VIEW_CHANGES},
        {ID_VIEW_NEXT_CHANGE},
        {ID_VIEW_PREVIOUS_CHANGE}}},
      {"設定(&S)", {{ID_SETTINGS_FONT}, {ID_SETTINGS_DETAIL}}},
      {"ﾍﾙﾌﾟ(&H)", {{ID_APP_ABOUT}}},
  };
  return menus;
}

const std::vector<Command>& ToolBarLayout() {
  static const std::vector<Command> buttons = {
      ID_FILE_OPEN, ID_FILE_RELOAD,   ID_FILE_SAVE_AS,    ID_FILE_PRINT, kSeparator,   ID_EDIT_COPY,
      kSeparator,   ID_SETTINGS_FONT, ID_SETTINGS_DETAIL, kSeparator,    ID_APP_ABOUT,
  };
  return buttons;
}

// Both entries have rows, so each can be passed to CommandInfo() as it is.
const std::vector<Command>& ContextMenuLayout() {
  static const std::vector<Command> items = {ID_EDIT_COPY, ID_EDIT_SELECT_ALL};
  return items;
}

#include "resources/ui_texts.h"

#include <map>

namespace ui {

const std::vector<Menu>& MainMenu() {
  static const std::vector<Menu> menu = {
      {"ﾌｧｲﾙ(&F)",
       {
           {ID_FILE_NEW, "新規作成(&N)\tCtrl+N"},
           {ID_FILE_OPEN, "開く(&O)...\tCtrl+O"},
           {ID_FILE_RELOAD, "改めて開く(&M)\tCtrl+R"},
           {ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
           {kSeparator, nullptr},
           {ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"},
           {ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
           {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀの設定(&R)..."},
           {kSeparator, nullptr},
           {ID_FILE_MRU_FILE1, kRecentFilesPlaceholder},
           {kSeparator, nullptr},
           {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"},
       }},
      {"編集(&E)",
       {
           {ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"},
           {ID_EDIT_SELECT_ALL, "全て選択(&A)\tCtrl+A"},
       }},
      {"表示(&V)",
       {
           {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"},
           {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
           {kSeparator, nullptr},
           {kSubmenu,
            "文字コード(&E)",
            {
                {ID_VIEW_ENCODING_AUTO, "自動判別"},
                {ID_VIEW_ENCODING_CP932, "Shift_JIS"},
                {ID_VIEW_ENCODING_UTF8, "UTF-8"},
            }},
       }},
      {"設定(&S)",
       {
           {ID_SETTINGS_FONT, "フォント(&F)..."},
           {ID_SETTINGS_DETAIL, "Quip機能の設定(&S)..."},
       }},
      {"ﾍﾙﾌﾟ(&H)",
       {
           {ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(Quipster) (&A)..."},
       }},
  };
  return menu;
}

const std::vector<Accelerator>& Accelerators() {
  static const std::vector<Accelerator> accelerators = {
      {ID_EDIT_SELECT_ALL, "Ctrl+A"}, {ID_EDIT_COPY, "Ctrl+C"},  {ID_FILE_NEW, "Ctrl+N"},      {ID_FILE_OPEN, "Ctrl+O"},
      {ID_FILE_PRINT, "Ctrl+P"},      {ID_FILE_RELOAD, "Ctrl+R"}, {ID_EDIT_COPY, "Ctrl+Ins"},
      // As on every desktop here, besides the menu's item.
      {ID_APP_EXIT, "Ctrl+Q"},
  };
  return accelerators;
}

const std::vector<int>& ToolBarButtons() {
  static const std::vector<int> buttons = {
      ID_FILE_OPEN, ID_FILE_RELOAD,     ID_FILE_SAVE_AS, ID_FILE_PRINT, kSeparator, ID_EDIT_COPY,
      kSeparator,   ID_SETTINGS_FONT, ID_SETTINGS_DETAIL, kSeparator,  ID_APP_ABOUT,
  };
  return buttons;
}

std::string PrinterNotFoundMessage(const std::string& name) { return "ﾌﾟﾘﾝﾀ " + name + " が見つかりません。"; }

std::string ReplaceFileQuestion(const std::string& path, bool openFile) {
  if (openFile) {
    return path + " は、いま開いている元のファイルです。\n置き換えると元の文章は失われ、書き換えた文章だけが残ります。\n"
                  "元のファイルを置き換えますか？";
  }
  return path + " は既に存在します。\n置き換えますか？";
}

const char* CommandPrompt(int command) {
  static const std::map<int, const char*> prompts = {
      {ID_FILE_NEW, "新規に何かを作成\n!?"},
      {ID_FILE_OPEN, "既存のﾌｧｲﾙを開く\n開く"},
      {ID_FILE_RELOAD, "ファイルを改めて開きます。\n再ロード"},
      {ID_FILE_SAVE_AS, "作業中のﾌｧｲﾙに名前を付けて保存\n名前をつけて保存"},
      {ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷\n印刷"},
      {ID_FILE_PRINT_PREVIEW, "ﾌﾙｽｸﾘｰﾝで表示\n印刷ﾌﾟﾚﾋﾞｭｰ"},
      {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀ/印刷設定の変更\nﾌﾟﾘﾝﾀの設定"},
      {ID_FILE_MRU_FILE1, kRecentFilePrompt},
      {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了\n終了"},
      {ID_EDIT_COPY, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟ-"},
      {ID_EDIT_SELECT_ALL, "ﾌｧｲﾙ全体を選択\nすべて選択"},
      {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示/非表示"},
      {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"},
      {ID_VIEW_ENCODING_AUTO, "ﾌｧｲﾙの文字コードを自動で判別して開き直す\n自動判別"},
      {ID_VIEW_ENCODING_CP932, "ﾌｧｲﾙを Shift_JIS として開き直す\nShift_JIS"},
      {ID_VIEW_ENCODING_UTF8, "ﾌｧｲﾙを UTF-8 として開き直す\nUTF-8"},
      {ID_SETTINGS_FONT, "フォントや文字サイズの設定。\nフォント"},
      {ID_SETTINGS_DETAIL, "様々な機能の設定をします。\n詳細設定"},
      {ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
  };
  const auto found = prompts.find(command);
  return found == prompts.end() ? "" : found->second;
}

}  // namespace ui

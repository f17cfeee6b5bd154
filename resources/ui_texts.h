#ifndef QUIPSTER_RESOURCES_UI_TEXTS_H_
#define QUIPSTER_RESOURCES_UI_TEXTS_H_

// The viewer's texts apart from its commands' (shell/commands.h): titles,
// messages, the recent-file entries and the status bar's panes. UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ui {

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

// Shown for a moment in the status bar after each zoom; %1 the percent.
inline constexpr const char* kZoomNote = "表示倍率 %1%";
// The status bar's notes of a search: it went round the end (forward) or
// the start (backward) of the text, or found nothing of `pattern`.
inline constexpr const char* kFindWrappedToStartNote = "末尾まで検索したので先頭から検索しました";
inline constexpr const char* kFindWrappedToEndNote = "先頭まで検索したので末尾から検索しました";
std::string NotFoundNote(const std::string& pattern);

// The status bar's roll pane: which roll of how many is shown, and its seed.
std::string RollPaneText(std::uint32_t seed, std::size_t number, std::size_t count);
// The command line of the roll shown went to the clipboard.
inline constexpr const char* kCommandCopiedNote = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰしました: %1";

// What a change of the pass did, for its tool tip: %1 the rule's pattern,
// %2 the text of its alternative; then where that came from, %1 the mode
// file and %2 its line, or %1 the built-in mode's name; and a note for a
// text the strips took away.
inline constexpr const char* kChangeReplaced = "「%1」を「%2」に置き換え";
inline constexpr const char* kChangeInsertedBefore = "「%1」の前に「%2」を挿入";
inline constexpr const char* kChangeInsertedAfter = "「%1」の後に「%2」を挿入";
inline constexpr const char* kChangeDeleted = "「%1」を削除";
inline constexpr const char* kChangeModeLine = "%1 の第%2行";
inline constexpr const char* kChangeBuiltInMode = "組み込みモード「%1」";
inline constexpr const char* kChangeStripped = "（書いた文字列はタグやコメントと一緒に取り除かれました）";
// The status bar's count of the changes of the roll shown, and the notes of
// going from change to change: round an end, or none to go to.
std::string ChangeCountText(std::size_t count);
inline constexpr const char* kChangesWrappedToStartNote = "最後の書き換え箇所まで来たので最初に戻りました";
inline constexpr const char* kChangesWrappedToEndNote = "最初の書き換え箇所まで来たので最後に戻りました";
inline constexpr const char* kNoChangesNote = "書き換えた箇所はありません";

// The status bar's indicator panes, left to right: the text shown while the
// lock is on.
inline constexpr const char* kIndicatorKana = "ｶﾅ";
inline constexpr const char* kIndicatorCaps = "CAP";
inline constexpr const char* kIndicatorNum = "NUM";
inline constexpr const char* kIndicatorScroll = "SCRL";

}  // namespace ui

#endif  // QUIPSTER_RESOURCES_UI_TEXTS_H_

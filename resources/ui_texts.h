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

// The status bar's indicator panes, left to right: the text shown while the
// lock is on.
inline constexpr const char* kIndicatorKana = "ｶﾅ";
inline constexpr const char* kIndicatorCaps = "CAP";
inline constexpr const char* kIndicatorNum = "NUM";
inline constexpr const char* kIndicatorScroll = "SCRL";

}  // namespace ui

#endif  // QUIPSTER_RESOURCES_UI_TEXTS_H_

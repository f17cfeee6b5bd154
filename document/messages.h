#ifndef QUIPSTER_DOCUMENT_MESSAGES_H_
#define QUIPSTER_DOCUMENT_MESSAGES_H_

#include <string>

#include "document/roll_history.h"

#include "engine/status.h"

// What the document and its dialogs tell the user, in UTF-8, in one place
// (the engine's own messages are engine/mode_messages.h).

// New, which announces a virus and then admits the joke.
inline constexpr const char* kNewDocumentAnnouncement =
    "ただいまからウイルスを作成します。多少時間がかかりますが、よろしいですか？";
inline constexpr const char* kNewDocumentJoke = "ただいまのは冗談でした。わはははは！";

// The settings dialog's mode file could not be loaded, and the mode in use
// before it could not be read again when the dialog was cancelled.
inline constexpr const char* kModeLoadFailedMessage = "設定ファイルのロードに失敗しました。";
inline constexpr const char* kCancelFailedMessage = "キャンセル処理中にエラーが発生しました。";

// When a file cannot be read whole. Where a message names the file, the
// functions put its path in.
inline constexpr const char* kFileTooLargeMessage = "ﾌｧｲﾙが大きすぎて開けません。";
inline constexpr const char* kUnexpectedFormatMessage = "予期しないﾌｧｲﾙ形式です。";
// An operation that ran out of memory ends with this, having changed nothing.
inline constexpr const char* kOutOfMemoryMessage = "メモリが足りません。";

// What the user is told of a failure: the one place where the viewer turns
// a status into its message. Empty for OK and for a wait the user gave up,
// which nobody is told of.
std::string StatusMessage(const CStatus& status);
// The same for loading a mode file, of which a file that cannot be opened
// is not told (the built-in mode stands in for it).
std::string ModeLoadMessage(const CStatus& status);

// Notes for the status bar. The mode file the profile names could not be
// read at start-up, and the built-in mode stands in for it.
std::string BuiltInModeStandsInNote(const std::string& modePath);
// What the run changes cannot be stored: `place` cannot be written.
std::string ProfileUnwritableNote(const std::string& place);
// Why no command line gives the text of a roll again.
std::string RollObstacleNote(CRollRecipe::Obstacle obstacle);
// The roll shown was made of `path` as it was: it has changed since, so no
// command line gives that text again.
std::string FileChangedSinceRollNote(const std::string& path);
// The mode file in use was written anew and could not be read again, for
// the reason `message` (StatusMessage) gives: the mode stays as it was.
std::string ModeFileNotRereadNote(const std::string& message);

#endif  // QUIPSTER_DOCUMENT_MESSAGES_H_

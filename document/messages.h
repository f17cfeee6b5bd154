#ifndef QUIPSTER_DOCUMENT_MESSAGES_H_
#define QUIPSTER_DOCUMENT_MESSAGES_H_

#include <string>
#include <system_error>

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

// When a file cannot be opened, read or saved. "%1" in the texts stands for
// the path; the functions put it in.

inline constexpr const char* kFileTooLargeMessage = "ﾌｧｲﾙが大きすぎて開けません。";
inline constexpr const char* kUnexpectedFormatMessage = "予期しないﾌｧｲﾙ形式です。";
// An operation that ran out of memory ends with this, having changed nothing.
inline constexpr const char* kOutOfMemoryMessage = "メモリが足りません。";

// Why `path` could not be opened or read, by the operating system's reason.
std::string OpenErrorMessage(const std::error_code& error, const std::string& path);

// Why `path` could not be saved, and whether the file is as it was (or,
// for an error of DamagedFileCategory(), partly rewritten).
std::string SaveErrorMessage(const std::error_code& error, const std::string& path);

// A named pipe that nobody writes to, which would be waited on for ever.
std::string PipeWithoutWriterMessage(const std::string& path);

// Notes for the status bar. The mode file the profile names could not be
// read at start-up, and the built-in mode stands in for it.
std::string BuiltInModeStandsInNote(const std::string& modePath);
// What the run changes cannot be stored: `place` cannot be written.
std::string ProfileUnwritableNote(const std::string& place);

#endif  // QUIPSTER_DOCUMENT_MESSAGES_H_

#ifndef QUIPSTER_DOCUMENT_FILE_MESSAGES_H_
#define QUIPSTER_DOCUMENT_FILE_MESSAGES_H_

#include <string>
#include <system_error>

// What the user is told when a file cannot be opened, read or saved. "%1"
// in the texts stands for the path; the functions put it in.

inline constexpr const char* kFileTooLargeMessage = "ﾌｧｲﾙが大きすぎて開けません。";
inline constexpr const char* kUnexpectedFormatMessage = "予期しないﾌｧｲﾙ形式です。";
// An operation that ran out of memory ends with this, having changed nothing.
inline constexpr const char* kOutOfMemoryMessage = "メモリが足りません。";

// Why `path` could not be opened or read, by the operating system's reason.
std::string OpenErrorMessage(const std::error_code& error, const std::string& path);

// Why `path` could not be saved.
std::string SaveErrorMessage(const std::error_code& error, const std::string& path);

#endif  // QUIPSTER_DOCUMENT_FILE_MESSAGES_H_

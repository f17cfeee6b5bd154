#ifndef QUIPSTER_ENGINE_MODE_MESSAGES_H_
#define QUIPSTER_ENGINE_MODE_MESSAGES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/status.h"
#include "engine/text_encoding.h"

// What the engine tells the user about modes and texts, in UTF-8, the same
// in both programs.

// A mode file's bad line as the file's `encoding` reads it, for a message:
// bytes that make no character, and control characters, show as U+FFFD; a
// line of more than kBadLineShownLength characters is cut there and ends
// with "…". The loader's status of a bad line carries it (CStatus::detail).
inline constexpr std::size_t kBadLineShownLength = 40;
std::string ShownLine(std::string_view line, CTextEncoding encoding);

// The sentence that a message about a mode file's bad line adds when the
// file may be written in an encoding the program does not read.
inline constexpr std::string_view kUnknownEncodingHint =
    "ファイルの文字コードが Shift_JIS、EUC-JP、UTF-8、UTF-16 のどれでもないのかもしれません。";

// The message of a bad line's status (CStatus::Kind::kBadLine or
// kBadLineInUnknownEncoding), the same in both programs:
// "第%d行で読み込みエラーが起きました。", and kUnknownEncodingHint when the
// status is of that kind; then, on a
// line of its own so that the user can find the line, the file and the line,
// "path: 「line」". The path goes in as its bytes, as in every message that
// names a file.
std::string LineErrorMessage(const CStatus& badLine);

// That the rules of these mode file lines are not used for documents in
// `target`, since they cannot be written in it.
std::string LeftOutRulesMessage(const std::vector<int>& lines, CTextEncoding target);

// Why a UTF-16 file (CStatus::Kind::kBadUtf16) cannot be read, to follow
// its name: "は UTF-16 として読めません（N バイト目が…）。", N counted from 1.
std::string BadUtf16Reason(const CStatus& status);

// Notes on a text that was read, for the status bar and standard error:
// the view shows it only up to the zero byte at offset `zeroAt` (counted
// here from 1, as a person counts bytes), and no encoding read it whole.
std::string ZeroByteNote(std::size_t zeroAt);
inline constexpr const char* kNoEncodingFitsNote = "文字コードを判別できませんでした";

#endif  // QUIPSTER_ENGINE_MODE_MESSAGES_H_

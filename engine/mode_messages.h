#ifndef QUIPSTER_ENGINE_MODE_MESSAGES_H_
#define QUIPSTER_ENGINE_MODE_MESSAGES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_encoding.h"

// What the engine tells the user about modes, in UTF-8.

// "第%d行で読み込みエラーが起きました。", with a second sentence when the
// file may be written in an encoding the program does not read.
std::string LineErrorMessage(int lineNumber, bool otherEncoding);

// What follows that message on a line of its own, so that the user can find
// the line: the file, then the line as the file's `encoding` reads it,
// "path: 「line」". Bytes that make no character, and control characters,
// show as U+FFFD; a line of more than kBadLineShownLength characters is cut
// there and ends with "…". The path goes in as its bytes, as in every
// message that names a file.
inline constexpr std::size_t kBadLineShownLength = 40;
std::string BadLineMessage(std::string_view path, std::string_view line, CTextEncoding encoding);

// That the rules of these mode file lines are not used for documents in
// `target`, since they cannot be written in it.
std::string LeftOutRulesMessage(const std::vector<int>& lines, CTextEncoding target);

#endif  // QUIPSTER_ENGINE_MODE_MESSAGES_H_

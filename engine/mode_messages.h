#ifndef QUIPSTER_ENGINE_MODE_MESSAGES_H_
#define QUIPSTER_ENGINE_MODE_MESSAGES_H_

#include <string>
#include <vector>

#include "engine/text_encoding.h"

// What the engine tells the user about modes, in UTF-8.

// "第%d行で読み込みエラーが起きました。", with a second sentence when the
// file may be written in an encoding the program does not read.
std::string LineErrorMessage(int lineNumber, bool otherEncoding);

// That the rules of these mode file lines are not used for documents in
// `target`, since they cannot be written in it.
std::string LeftOutRulesMessage(const std::vector<int>& lines, CTextEncoding target);

#endif  // QUIPSTER_ENGINE_MODE_MESSAGES_H_

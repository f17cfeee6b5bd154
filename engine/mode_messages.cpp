#include "engine/mode_messages.h"

std::string LineErrorMessage(int lineNumber, bool otherEncoding) {
  std::string message = "第" + std::to_string(lineNumber) + "行で読み込みエラーが起きました。";
  if (otherEncoding) message += "ファイルの文字コードが Shift_JIS でも UTF-8 でもないのかもしれません。";
  return message;
}

std::string LeftOutRulesMessage(const std::vector<int>& lines, CTextEncoding target) {
  std::string numbers;
  for (const int line : lines) {
    if (!numbers.empty()) numbers += "、";
    numbers += "第" + std::to_string(line) + "行";
  }
  return numbers + "の規則は " + std::string(EncodingInfo(target).displayName) +
         " の文字にできないため使いません。";
}

/*
 * Builds Japanese UTF-8 messages as returned strings, keeping no state between calls. A bad line
 * passes through in two steps: ShownLine makes it printable when the loader creates the status,
 * and LineErrorMessage later puts that stored detail into its sentence unchanged.
 */
#include "engine/mode_messages.h"

#include "engine/utf8.h"

namespace {

constexpr char32_t kNoCharacter = U'\uFFFD';

bool IsControl(char32_t character) { return character < 0x20 || character == 0x7F; }

}  // namespace

std::string ShownLine(std::string_view line, CTextEncoding encoding) {
  const CEncodingInfo& info = EncodingInfo(encoding);
  std::string shown;
  for (std::size_t count = 0; !line.empty(); ++count) {
    // Tested only while bytes remain, so a line of exactly 40 characters gets no "…", and one of
    // 41 does.
    if (count == kBadLineShownLength) return shown + "…";
    char32_t character = 0;
    std::size_t length = info.DecodeCharacter(line, character);
    if (length == 0) {
      // Undecodable bytes still have to be stepped over: a length of 0 would keep the loop on the
      // same byte.
      length = info.CharacterLength(line);
      character = kNoCharacter;
    }
    AppendUtf8(IsControl(character) ? kNoCharacter : character, shown);
    line.remove_prefix(length);
  }
  return shown;
}

std::string LineErrorMessage(const CStatus& badLine) {
  std::string message = "第" + std::to_string(badLine.line()) + "行で読み込みエラーが起きました。";
  if (badLine.kind() == CStatus::Kind::kBadLineInUnknownEncoding) {
    message += kUnknownEncodingHint;
  }
  return message + "\n" + badLine.path() + ": 「" + badLine.detail() + "」";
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

std::string BadUtf16Reason(const CStatus& status) {
  // The detail must be the offset in decimal digits, since std::stoull throws on text that starts
  // with no number.
  const std::size_t offset = std::stoull(status.detail());
  return "は UTF-16 として読めません（" + std::to_string(offset + 1) +
         " バイト目が文字になりません: 対のないサロゲートか、半端なバイトです）。";
}

std::string ZeroByteNote(std::size_t zeroAt) {
  return "ゼロのバイトの手前までを表示しています（" + std::to_string(zeroAt + 1) + " バイト目）";
}

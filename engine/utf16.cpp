/*
 * Converts UTF-16 bytes to UTF-8 and back, one code point at a time. Reading stops at the first
 * lone surrogate or odd last byte and returns its offset instead of a text, while writing replaces
 * what it cannot decode. A byte-order mark is treated like any other character, and the caller
 * supplies the byte order.
 */
#include "engine/utf16.h"

#include "engine/utf8.h"

namespace {

char16_t UnitAt(std::string_view bytes, std::size_t at, bool bigEndian) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
}

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUnit(char16_t unit, bool bigEndian, std::string& bytes) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  bytes += bigEndian ? high : low;
  bytes += bigEndian ? low : high;
}

}  // namespace

CUtf16Reading ReadUtf16(std::string_view bytes, bool bigEndian) {
  std::string utf8;
  utf8.reserve(bytes.size() + bytes.size() / 2);
  std::optional<std::size_t> zeroAt;
  std::size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2) {
    const char16_t unit = UnitAt(bytes, at, bigEndian);
    if (unit == 0 && !zeroAt) zeroAt = at;
    char32_t character = unit;
    if (IsHighSurrogate(unit)) {
      // With no whole unit left, 0 stands in; it is no low surrogate, so the text is refused at
      // the high one.
      const char16_t low = at + 3 < bytes.size() ? UnitAt(bytes, at + 2, bigEndian) : 0;
      if (!IsLowSurrogate(low)) return {std::nullopt, at, zeroAt};
      // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      character = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    } else if (IsLowSurrogate(unit)) {
      return {std::nullopt, at, zeroAt};
    }
    AppendUtf8(character, utf8);
  }
  // Only an odd byte count leaves `at` short of the end, on the last byte.
  if (at < bytes.size()) return {std::nullopt, at, zeroAt};
  return {std::move(utf8), 0, zeroAt};
}

std::string WriteUtf16(std::string_view utf8, bool bigEndian) {
  std::string bytes;
  // Enough for any input: no UTF-8 byte yields more than two bytes, ASCII being the worst case.
  bytes.reserve(utf8.size() * 2);
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t character;
    std::size_t length = DecodeUtf8Character(utf8.substr(at), character);
    if (length == 0) {
      character = 0xFFFD;
      length = 1;
    }
    if (character >= 0x10000) {
      AppendUnit(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)), bigEndian, bytes);
      AppendUnit(static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF)), bigEndian, bytes);
    } else {
      AppendUnit(static_cast<char16_t>(character), bigEndian, bytes);
    }
    at += length;
  }
  return bytes;
}

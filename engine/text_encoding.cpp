#include "engine/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/cp932.h"
#include "engine/utf8.h"

namespace {

// CP932: a lead byte takes the byte after it with it, whatever that is.
std::size_t Cp932CharacterLength(std::string_view rest) {
  return rest.size() >= 2 && IsCp932LeadByte(static_cast<unsigned char>(rest[0])) ? 2 : 1;
}

std::size_t DecodeCp932Character(std::string_view rest, char32_t& character) {
  if (rest.empty()) return 0;
  const unsigned char first = static_cast<unsigned char>(rest[0]);
  const bool pair = IsCp932LeadByte(first);
  if (pair && rest.size() < 2) return 0;
  const char16_t unit = pair ? Cp932PairCharacter(first, static_cast<unsigned char>(rest[1]))
                             : Cp932SingleCharacter(first);
  if (unit == u'\uFFFD') return 0;
  character = unit;
  return pair ? 2 : 1;
}

// UTF-8: a byte that begins no character counts as one, so that the step
// never swallows the space after it.
std::size_t Utf8CharacterLength(std::string_view rest) {
  char32_t ignored;
  const std::size_t length = DecodeUtf8Character(rest, ignored);
  return length != 0 ? length : 1;
}

constexpr std::string_view kCp932Names[] = {"cp932", "shift_jis", "sjis", "windows-31j"};
constexpr std::string_view kUtf8Names[] = {"utf-8", "utf8"};

const CEncodingInfo kEncodings[] = {
    {CTextEncoding::kCp932, "Shift_JIS", kCp932Names, false, Cp932CharacterLength, DecodeCp932Character, AppendCp932},
    {CTextEncoding::kUtf8, "UTF-8", kUtf8Names, true, Utf8CharacterLength, DecodeUtf8Character, AppendUtf8},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

const CEncodingInfo& EncodingInfo(CTextEncoding encoding) {
  for (const CEncodingInfo& info : kEncodings) {
    if (info.encoding == encoding) return info;
  }
  return kEncodings[0];
}

std::span<const CEncodingInfo> AllEncodings() { return kEncodings; }

std::optional<CTextEncoding> EncodingNamed(std::string_view name) {
  for (const CEncodingInfo& info : kEncodings) {
    for (const std::string_view known : info.names) {
      if (SameIgnoringCase(known, name)) return info.encoding;
    }
  }
  return std::nullopt;
}

CTextEncoding DetectEncoding(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) return CTextEncoding::kUtf8;
  const CUtf8Scan scan = ScanUtf8(text);
  return scan.valid && scan.anyHighByte ? CTextEncoding::kUtf8 : CTextEncoding::kCp932;
}

bool IsValidText(std::string_view text, CTextEncoding encoding) {
  if (encoding == CTextEncoding::kUtf8) return ScanUtf8(text).valid;
  const CEncodingInfo& info = EncodingInfo(encoding);
  char32_t ignored;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = info.DecodeCharacter(text.substr(at), ignored);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::optional<std::string> ConvertText(std::string_view text, CTextEncoding encoding, CTextEncoding target) {
  const CEncodingInfo& from = EncodingInfo(encoding);
  const CEncodingInfo& to = EncodingInfo(target);
  std::string converted;
  converted.reserve(text.size() + text.size() / 2);
  for (std::size_t at = 0; at < text.size();) {
    char32_t character;
    const std::size_t length = from.DecodeCharacter(text.substr(at), character);
    if (length == 0 || !to.AppendCharacter(character, converted)) return std::nullopt;
    at += length;
  }
  return converted;
}

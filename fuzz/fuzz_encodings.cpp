// The encodings on any bytes:
// - the vector UTF-8 check says what a plain check of the definition says,
//   wherever the text starts in memory and in the check's blocks, and the
//   CP932 check, both its paths, what reading a character at a time says;
// - detection follows from that and from the byte-order mark;
// - the validity of a text in either encoding, and conversion round trips:
//   what converts from UTF-8 to CP932 converts back to UTF-8 that writes
//   the same CP932 (not always the same characters: the C library's codec
//   writes some, such as ¬, as a CP932 character that reads back as
//   another, ￢), and what converts from CP932 to UTF-8 converts back to
//   the same characters;
// - a valid UTF-8 text stays valid UTF-8 through the pass, with a mode made
//   ready for UTF-8, and through either strip.
//
// Input, for the pass: six header bytes (the level, the strips, the seed)
// and mode file lines up to an empty line, as for fuzz_pass, then the text,
// with every byte that begins no UTF-8 character left out. The checks of the
// encodings take the whole input as it is.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cp932.h"
#include "engine/euc_jp.h"
#include "engine/mode_conversion.h"
#include "engine/text_encoding.h"
#include "engine/utf16.h"
#include "engine/utf8.h"
#include "fuzz/fuzz_support.h"
#include "pass/progress_sink.h"
#include "pass/strip_text.h"
#include "pass/transform_text.h"

namespace {

constexpr std::size_t kHeader = 6;
constexpr std::size_t kMaxPassText = 4096;
// The vector checks take 32 bytes (UTF-8) and 64 bytes (CP932) at a time.
constexpr std::size_t kBlock = 32;
constexpr std::size_t kCp932Block = 64;

// UTF-8 as its definition has it, a character at a time: the length a lead
// byte gives, continuation bytes, and the second byte's range that rules out
// overlong forms, surrogates and values past U+10FFFF.
bool IsUtf8ByDefinition(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    std::size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

bool AnyHighByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void ExpectScan(const char* what, std::string_view text, bool valid, bool anyHigh) {
  const CUtf8Scan scan = ScanUtf8(text);
  if (scan.valid != valid || scan.anyHighByte != anyHigh) {
    fuzz_support::Fail(what, std::string(valid ? "valid" : "not valid") + (anyHigh ? ", high bytes" : ""),
                       std::string(scan.valid ? "valid" : "not valid") + (scan.anyHighByte ? ", high bytes" : ""));
  }
}

void CheckUtf8Scan(std::string_view text, bool valid, bool anyHigh) {
  // At every place in memory relative to a block.
  std::vector<char> buffer(text.size() + kBlock);
  for (std::size_t shift = 0; shift < kBlock; ++shift) {
    std::copy(text.begin(), text.end(), buffer.begin() + static_cast<std::ptrdiff_t>(shift));
    ExpectScan("the UTF-8 check depends on where the text is", std::string_view(buffer.data() + shift, text.size()),
               valid, anyHigh);
  }
  // After ASCII, so that the blocks cut the text elsewhere.
  for (std::size_t lead = 1; lead < kBlock; ++lead) {
    ExpectScan("the UTF-8 check depends on the blocks", std::string(lead, 'a') + std::string(text), valid, anyHigh);
  }
}

void CheckDetection(std::string_view text, bool valid, bool anyHigh) {
  // A UTF-16 byte-order mark first; then UTF-8 as before; anything else is
  // CP932, or EUC-JP where it is valid EUC-JP.
  const bool utf16 = text.starts_with(kUtf16LeByteOrderMark) || text.starts_with(kUtf16BeByteOrderMark);
  const bool utf8 = !utf16 && (text.starts_with(kUtf8ByteOrderMark) || (valid && anyHigh));
  const CTextEncoding detected = DetectEncoding(text);
  const bool right = utf16  ? IsUtf16(detected)
                     : utf8 ? detected == CTextEncoding::kUtf8
                            : detected == CTextEncoding::kCp932 || (detected == CTextEncoding::kEucJp && IsEucJpText(text));
  if (!right) fuzz_support::Fail("detection", utf16 ? "UTF-16" : utf8 ? "UTF-8" : "CP932 or EUC-JP", std::string(text));
  if (IsValidText(text, CTextEncoding::kUtf8) != valid) {
    fuzz_support::Fail("IsValidText for UTF-8", valid ? "valid" : "not valid", std::string(text));
  }
}

// CP932 as the display decoder reads it: a lead byte and the byte after it,
// or one byte; valid when no character is U+FFFD.
bool IsCp932ByCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsCp932LeadByte(byte)) {
      if (i + 1 == text.size() || Cp932PairCharacter(byte, static_cast<unsigned char>(text[i + 1])) == u'\uFFFD') {
        return false;
      }
      i += 2;
    } else {
      if (Cp932SingleCharacter(byte) == u'\uFFFD') return false;
      ++i;
    }
  }
  return true;
}

// The CP932 check, its vector path and the one a character at a time, at
// every place in memory relative to the vector path's blocks and cut by
// them elsewhere after ASCII.
void CheckCp932Check(std::string_view text, bool validCp932) {
  const auto expect = [&](const char* what, bool checked, std::string_view shown) {
    if (checked != validCp932) fuzz_support::Fail(what, validCp932 ? "valid" : "not valid", std::string(shown));
  };
  expect("IsValidText for CP932", IsValidText(text, CTextEncoding::kCp932), text);
  expect("the CP932 check a character at a time", IsCp932TextPortably(text), text);
  std::vector<char> buffer(text.size() + kCp932Block);
  for (std::size_t shift = 0; shift < kCp932Block; shift += 7) {
    std::copy(text.begin(), text.end(), buffer.begin() + static_cast<std::ptrdiff_t>(shift));
    const std::string_view moved(buffer.data() + shift, text.size());
    expect("the CP932 check depends on where the text is", IsCp932Text(moved), moved);
  }
  for (std::size_t lead = 1; lead < kCp932Block; lead += 5) {
    const std::string after = std::string(lead, 'a') + std::string(text);
    expect("the CP932 check depends on the blocks", IsCp932Text(after), after);
  }
}

void CheckConversions(std::string_view text, bool valid) {
  const bool validCp932 = IsCp932ByCharacters(text);
  CheckCp932Check(text, validCp932);
  // UTF-8 to CP932 and back: UTF-8 that writes the same CP932.
  const std::optional<std::string> cp932 = ConvertText(text, CTextEncoding::kUtf8, CTextEncoding::kCp932);
  if (cp932 && !valid) fuzz_support::Fail("text that is not UTF-8 converted from UTF-8", "nothing", *cp932);
  if (cp932) {
    const std::optional<std::string> back = ConvertText(*cp932, CTextEncoding::kCp932, CTextEncoding::kUtf8);
    if (!back) fuzz_support::Fail("CP932 written from UTF-8 does not read back", std::string(text), *cp932);
    const std::optional<std::string> again = ConvertText(*back, CTextEncoding::kUtf8, CTextEncoding::kCp932);
    fuzz_support::ExpectSame("UTF-8 through CP932 and back writes other CP932", *cp932, again.value_or("(nothing)"));
  }
  // CP932 to UTF-8 and back: the same characters, though not always the
  // same bytes (CP932 has two forms of some characters).
  const std::optional<std::string> utf8 = ConvertText(text, CTextEncoding::kCp932, CTextEncoding::kUtf8);
  if (utf8.has_value() != validCp932) {
    fuzz_support::Fail("CP932 converts as it is valid", validCp932 ? "converted" : "nothing", utf8.value_or(""));
  }
  if (utf8) {
    if (!IsUtf8ByDefinition(*utf8)) fuzz_support::Fail("CP932 converts to UTF-8 that is not valid", "", *utf8);
    const std::optional<std::string> again = ConvertText(*utf8, CTextEncoding::kUtf8, CTextEncoding::kCp932);
    if (!again) fuzz_support::Fail("a character of CP932 has no form in CP932", std::string(text), *utf8);
    const std::optional<std::string> utf8Again = ConvertText(*again, CTextEncoding::kCp932, CTextEncoding::kUtf8);
    fuzz_support::ExpectSame("CP932 through UTF-8 and back", *utf8, utf8Again.value_or("(nothing)"));
  }
}

CMode Utf8ModeOfLines(std::string_view lines) {
  CMode mode;
  mode.ClearRules();
  mode.SetEncoding(CTextEncoding::kUtf8);
  std::size_t start = 0;
  while (start <= lines.size()) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    std::string line(lines.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    mode.ParseLine(line);
    start = end + 1;
  }
  return ConvertMode(mode, CTextEncoding::kUtf8).mode;
}

// The characters of `bytes` that are UTF-8, in order.
std::string Utf8Characters(std::string_view bytes) {
  std::string kept;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t character;
    const std::size_t length = DecodeUtf8Character(bytes.substr(i), character);
    if (length == 0) {
      ++i;
      continue;
    }
    kept.append(bytes.substr(i, length));
    i += length;
  }
  return kept;
}

void ExpectUtf8(const char* what, const std::string& before, const std::string& after) {
  if (!IsUtf8ByDefinition(after)) fuzz_support::Fail(what, before, after);
}

void CheckThePassKeepsUtf8(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return;
  const int level = data[0] % 5;
  const bool stripTags = (data[1] & 1) != 0;
  const bool stripComments = (data[1] & 2) != 0;
  const std::uint32_t seed = data[2] | data[3] << 8 | data[4] << 16 | static_cast<std::uint32_t>(data[5]) << 24;
  const auto [lines, rest] =
      fuzz_support::SplitAtEmptyLine(std::string_view(reinterpret_cast<const char*>(data) + kHeader, size - kHeader));
  const std::string text = Utf8Characters(rest.substr(0, kMaxPassText));
  const CMode mode = Utf8ModeOfLines(lines);

  std::string passed = text;
  CNoProgress progress;
  TransformText(passed, mode, level, stripTags, stripComments, progress, seed);
  ExpectUtf8("the pass made UTF-8 that is not valid", text, passed);
  std::string tags = text;
  StripTags(tags);
  ExpectUtf8("StripTags made UTF-8 that is not valid", text, tags);
  std::string comments = text;
  StripComments(comments);
  ExpectUtf8("StripComments made UTF-8 that is not valid", text, comments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool valid = IsUtf8ByDefinition(text);
  const bool anyHigh = AnyHighByte(text);
  CheckUtf8Scan(text, valid, anyHigh);
  CheckDetection(text, valid, anyHigh);
  CheckConversions(text, valid);
  CheckThePassKeepsUtf8(data, size);
  return 0;
}

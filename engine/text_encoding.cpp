/*
 * Keeps one table row for each text encoding, holding its names and the functions that step over,
 * decode and append a character; lookup by name, validation and conversion are built on those
 * rows. ReadFileText turns a file's bytes into the engine's text, settling the encoding from the
 * caller's choice, a byte-order mark or DetectTextEncoding, and FileBytes goes the other way.
 * UTF-16 exists only at those two ends: in between such a text is UTF-8, so the UTF-16 rows carry
 * the UTF-8 functions.
 */
#include "engine/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/cp932.h"
#include "engine/encoding_guess.h"
#include "engine/euc_jp.h"
#include "engine/utf16.h"
#include "engine/utf8.h"

namespace {

// CP932: a lead byte takes the byte after it with it, whatever that is.
std::size_t Cp932CharacterLength(std::string_view rest) {
  return rest.size() >= 2 && IsCp932LeadByte(static_cast<unsigned char>(rest[0])) ? 2 : 1;
}

// Stricter than Cp932CharacterLength: a lead byte at the very end gives 0 here but a length of 1
// there. `character` is set only on success.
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
constexpr std::string_view kEucJpNames[] = {"euc-jp", "eucjp"};
// Plain "utf-16" reads the byte order from the byte-order mark, as both do.
constexpr std::string_view kUtf16LeNames[] = {"utf-16le", "utf-16"};
constexpr std::string_view kUtf16BeNames[] = {"utf-16be"};

using Encoding = CTextEncoding;
// The CP932 row must stay first, since EncodingInfo falls back to it.
const CEncodingInfo kEncodings[] = {
    {Encoding::kCp932, "Shift_JIS", kCp932Names, false, false, Encoding::kCp932, Cp932CharacterLength,
     DecodeCp932Character, AppendCp932},
    {Encoding::kUtf8, "UTF-8", kUtf8Names, true, false, Encoding::kUtf8, Utf8CharacterLength, DecodeUtf8Character,
     AppendUtf8},
    {Encoding::kEucJp, "EUC-JP", kEucJpNames, true, true, Encoding::kEucJp, EucJpCharacterLength,
     DecodeEucJpCharacter, AppendEucJp},
    {Encoding::kUtf16Le, "UTF-16LE", kUtf16LeNames, true, false, Encoding::kUtf8, Utf8CharacterLength,
     DecodeUtf8Character, AppendUtf8},
    {Encoding::kUtf16Be, "UTF-16BE", kUtf16BeNames, true, false, Encoding::kUtf8, Utf8CharacterLength,
     DecodeUtf8Character, AppendUtf8},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for the negative values a signed char
           // gives for bytes of 0x80 and above.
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

CDetectedEncoding DetectTextEncoding(std::string_view text) {
  // A byte-order mark decides alone: what follows it is not examined, and `fits` is true
  // regardless.
  if (text.starts_with(kUtf16LeByteOrderMark)) return {CTextEncoding::kUtf16Le, true};
  if (text.starts_with(kUtf16BeByteOrderMark)) return {CTextEncoding::kUtf16Be, true};
  if (text.starts_with(kUtf8ByteOrderMark)) return {CTextEncoding::kUtf8, true};
  const CUtf8Scan scan = ScanUtf8(text);
  // Pure ASCII is valid UTF-8 too; without a high byte it goes on to the checks below.
  if (scan.valid && scan.anyHighByte) return {CTextEncoding::kUtf8, true};
  // Real CP932 text fails the EUC-JP check within its first few kana, so
  // that it costs little to try first.
  const bool eucJp = IsEucJpText(text);
  const bool cp932 = IsValidText(text, CTextEncoding::kCp932);
  // The likelihood guess runs only for a text that both encodings can read.
  if (eucJp && (!cp932 || LooksFarMoreLikeEucJp(text))) return {CTextEncoding::kEucJp, true};
  return {CTextEncoding::kCp932, cp932};
}

bool IsValidText(std::string_view text, CTextEncoding encoding) {
  // Goes by textEncoding, so for UTF-16 `text` is checked as the UTF-8 form, not as the file's
  // bytes.
  switch (EncodingInfo(encoding).textEncoding) {
    case CTextEncoding::kUtf8: return ScanUtf8(text).valid;
    case CTextEncoding::kEucJp: return IsEucJpText(text);
    default: return IsCp932Text(text);
  }
}

std::optional<std::string> ConvertText(std::string_view text, CTextEncoding encoding, CTextEncoding target) {
  const CEncodingInfo& from = EncodingInfo(encoding);
  const CEncodingInfo& to = EncodingInfo(target);
  std::string converted;
  // Half as much again fits two-byte kana that take three bytes in UTF-8. Half-width katakana grow
  // from one byte to three, so the string may still have to grow.
  converted.reserve(text.size() + text.size() / 2);
  for (std::size_t at = 0; at < text.size();) {
    char32_t character;
    const std::size_t length = from.DecodeCharacter(text.substr(at), character);
    // The length is tested first because `character` is unset when it is 0. An empty text never
    // gets here and converts to an empty string.
    if (length == 0 || !to.AppendCharacter(character, converted)) return std::nullopt;
    at += length;
  }
  return converted;
}

CFileText ReadFileText(std::string bytes, std::optional<CTextEncoding> chosen, bool endAtZero) {
  CFileText read;
  // Any other explicit choice stands, even when the bytes begin with a UTF-16 mark.
  if (!chosen || IsUtf16(*chosen)) {
    // The byte-order mark of UTF-16 decides its byte order, whichever was asked.
    if (bytes.starts_with(kUtf16LeByteOrderMark)) chosen = CTextEncoding::kUtf16Le;
    if (bytes.starts_with(kUtf16BeByteOrderMark)) chosen = CTextEncoding::kUtf16Be;
  }
  if (chosen && IsUtf16(*chosen)) {
    read.encoding = *chosen;
    CUtf16Reading utf16 = ReadUtf16(bytes, *chosen == CTextEncoding::kUtf16Be);
    if (!utf16.utf8) {
      read.badUnitAt = utf16.badAt;
      return read;
    }
    read.text = std::move(*utf16.utf8);
    // This offset counts bytes of the file, not of the UTF-8 text, so the cut below searches
    // again: in 41 00 42 00 00 00, little-endian, the zero is at 4, but in the text "AB" and a
    // zero it is at 2.
    read.zeroAt = utf16.zeroAt;
    // U+0000 is a zero byte in UTF-8 too, and the first is the first.
    if (endAtZero && read.zeroAt) read.text.resize(read.text.find('\0'));
    return read;
  }
  if (const std::size_t zero = bytes.find('\0'); zero != std::string::npos) {
    read.zeroAt = zero;
    // Cut before detection, so that bytes behind the zero have no say in it; zeroAt still reports
    // the zero.
    if (endAtZero) bytes.resize(zero);
  }
  if (chosen) {
    read.encoding = *chosen;
  } else {
    // This cannot answer UTF-16, because either mark would already have set `chosen` above.
    const CDetectedEncoding detected = DetectTextEncoding(bytes);
    read.encoding = detected.encoding;
    read.fitsNone = !detected.fits;
  }
  read.text = std::move(bytes);
  return read;
}

// Adds no byte-order mark: one that was read with the file is still in the text as U+FEFF.
std::string FileBytes(std::string text, CTextEncoding encoding) {
  if (!IsUtf16(encoding)) return text;
  return WriteUtf16(text, encoding == CTextEncoding::kUtf16Be);
}

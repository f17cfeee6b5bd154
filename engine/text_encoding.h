#ifndef QUIPSTER_ENGINE_TEXT_ENCODING_H_
#define QUIPSTER_ENGINE_TEXT_ENCODING_H_

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/euc_jp.h"

// The encodings a text can be in. The engine works on bytes whatever the
// encoding; an encoding says only where characters begin and end, how a
// mode's patterns and texts are carried over from one encoding to another,
// and what a text is called. Adding one is one more entry of the table
// behind EncodingInfo.
enum class CTextEncoding {
  kCp932,  // Shift_JIS as Windows writes it: the built-in mode and every text that is no other
  kUtf8,
  kEucJp,  // see engine/euc_jp.h
  // UTF-16 files with either byte order: their text is UTF-8 (engine/utf16.h)
  kUtf16Le,
  kUtf16Be,
};

struct CEncodingInfo {
  CTextEncoding encoding;
  // What the user sees: the status bar, the menu, the messages.
  std::string_view displayName;
  // The names `quip --encoding` takes (any case); the first is the one it
  // prints.
  std::span<const std::string_view> names;
  // Whether a rule may apply in a document of this encoding only to whole
  // characters. CP932 documents have always been matched byte by byte, a
  // pattern standing wherever its bytes do; in UTF-8 and EUC-JP a rule
  // never cuts a character, so that a valid text stays valid.
  bool wholeCharactersOnly;
  // Whether a pattern of whole characters can still stand in the middle of
  // one, so that the walk must tell where characters begin: in EUC-JP a
  // second byte looks like a first one, while no UTF-8 character begins
  // with a continuation byte.
  bool patternsCanStartInside;
  // The encoding of the text the engine works on for a file in this one:
  // itself, but UTF-8 for UTF-16, which is read into UTF-8 and written back.
  // The functions below work on that text.
  CTextEncoding textEncoding;
  // The length of the character that `rest` begins with, as the mode file
  // loader steps through a line looking for the first space: never 0 for a
  // text that is not empty, and never past a space.
  std::size_t (*CharacterLength)(std::string_view rest);
  // The character `rest` begins with, strictly: its length and code point,
  // or 0 when the bytes begin with no character of the encoding.
  std::size_t (*DecodeCharacter)(std::string_view rest, char32_t& character);
  // Appends the bytes of `character`; false, appending nothing, when the
  // encoding has no form for it.
  bool (*AppendCharacter)(char32_t character, std::string& bytes);
};

const CEncodingInfo& EncodingInfo(CTextEncoding encoding);
// Whether files in `encoding` are UTF-16, whose text is UTF-8 inside.
constexpr bool IsUtf16(CTextEncoding encoding) {
  return encoding == CTextEncoding::kUtf16Le || encoding == CTextEncoding::kUtf16Be;
}
// Every encoding, in the order of the menu.
std::span<const CEncodingInfo> AllEncodings();
// The encoding one of its names means, whatever their case.
std::optional<CTextEncoding> EncodingNamed(std::string_view name);

// Tells which positions of a text begin a character, for positions asked
// in increasing order (a walk's): steps through the text once, from its
// start, with the encoding's CharacterLength. Refers to the text.
class CCharacterStarts {
 public:
  CCharacterStarts(std::string_view text, CTextEncoding encoding)
      : m_text(text),
        m_CharacterLength(EncodingInfo(encoding).CharacterLength),
        m_bEucJp(encoding == CTextEncoding::kEucJp) {}

  // Whether `at`, no less than any position asked before, begins one.
  bool IsStart(std::size_t at) {
    const std::size_t end = std::min(at, m_text.size());
    // EUC-JP, the encoding that needs this, steps inline.
    if (m_bEucJp) {
      while (m_nNext < end) m_nNext += EucJpCharacterLength(Rest());
    } else {
      while (m_nNext < end) m_nNext += m_CharacterLength(Rest());
    }
    return m_nNext == at || at >= m_text.size();
  }

 private:
  std::string_view Rest() const { return {m_text.data() + m_nNext, m_text.size() - m_nNext}; }

  std::string_view m_text;
  std::size_t (*m_CharacterLength)(std::string_view rest);
  bool m_bEucJp;
  std::size_t m_nNext = 0;
};

// What detection found: the encoding, and whether it reads the whole text
// (CP932 stands in for a text that no encoding reads).
struct CDetectedEncoding {
  CTextEncoding encoding;
  bool fits;
};

// The encoding a file's bytes are in: UTF-16 when they begin with its
// byte-order mark (in that byte order); UTF-8 when they begin with the
// UTF-8 byte-order mark, or when they are valid UTF-8 and hold a byte of
// 0x80 or above; EUC-JP when they are valid EUC-JP and not CP932, or both
// but far more likely EUC-JP (engine/encoding_guess.h); CP932 otherwise
// (ASCII reads the same either way). Looks at the whole text, fast.
CDetectedEncoding DetectTextEncoding(std::string_view text);
inline CTextEncoding DetectEncoding(std::string_view text) { return DetectTextEncoding(text).encoding; }

// Whether every byte of `text` belongs to a whole character of `encoding`.
bool IsValidText(std::string_view text, CTextEncoding encoding);

// `text` in `encoding` written in `target`, character by character; nothing
// when some byte of it belongs to no character of `encoding` or a character
// has no form in `target`.
std::optional<std::string> ConvertText(std::string_view text, CTextEncoding encoding, CTextEncoding target);

// A file's bytes as the engine's text.
struct CFileText {
  // The encoding asked for, or detected; for UTF-16 the byte order its
  // byte-order mark gives, whichever was asked for.
  CTextEncoding encoding = CTextEncoding::kCp932;
  // Whether the encoding was detected and no encoding reads the bytes.
  bool fitsNone = false;
  // Where in the file the first zero byte (for UTF-16, U+0000 unit) stands,
  // if there is one.
  std::optional<std::size_t> zeroAt;
  // Where a UTF-16 file holds a unit that is no character (a surrogate
  // without its other half, a last byte alone), which it is refused for:
  // the text is then empty.
  std::optional<std::size_t> badUnitAt;
  std::string text;
};

// Reads `bytes` in `chosen`, or in the encoding they are detected to be in;
// with `endAtZero`, only what comes before the first zero, which is all
// that detection looks at then.
CFileText ReadFileText(std::string bytes, std::optional<CTextEncoding> chosen, bool endAtZero);

// The bytes a file in `encoding` holds for the engine's `text`: the text
// itself, or for UTF-16 the text written back in its byte order.
std::string FileBytes(std::string text, CTextEncoding encoding);

#endif  // QUIPSTER_ENGINE_TEXT_ENCODING_H_

#ifndef QUIPSTER_ENGINE_TEXT_ENCODING_H_
#define QUIPSTER_ENGINE_TEXT_ENCODING_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The encodings a text can be in. The engine works on bytes whatever the
// encoding; an encoding says only where characters begin and end, how a
// mode's patterns and texts are carried over from one encoding to another,
// and what a text is called. Adding one is one more entry of the table
// behind EncodingInfo.
enum class CTextEncoding {
  kCp932,  // Shift_JIS as Windows writes it: the built-in mode and every text that is not UTF-8
  kUtf8,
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
  // pattern standing wherever its bytes do; in UTF-8 a rule never cuts a
  // character, so that a valid text stays valid.
  bool wholeCharactersOnly;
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
// Every encoding, in the order of the menu.
std::span<const CEncodingInfo> AllEncodings();
// The encoding one of its names means, whatever their case.
std::optional<CTextEncoding> EncodingNamed(std::string_view name);

// The encoding a text is in: UTF-8 when it begins with the UTF-8 byte-order
// mark, or when it is valid UTF-8 and holds a byte of 0x80 or above; CP932
// otherwise (ASCII reads the same either way). Looks at the whole text, fast.
CTextEncoding DetectEncoding(std::string_view text);

// Whether every byte of `text` belongs to a whole character of `encoding`.
bool IsValidText(std::string_view text, CTextEncoding encoding);

// `text` in `encoding` written in `target`, character by character; nothing
// when some byte of it belongs to no character of `encoding` or a character
// has no form in `target`.
std::optional<std::string> ConvertText(std::string_view text, CTextEncoding encoding, CTextEncoding target);

#endif  // QUIPSTER_ENGINE_TEXT_ENCODING_H_

#ifndef QUIPSTER_ENGINE_UTF8_H_
#define QUIPSTER_ENGINE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as the engine needs it: strict (no overlong forms, no surrogates,
// nothing past U+10FFFF), and a whole-text check fast enough to run over
// every document the program opens.

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// What one look over a text found.
struct CUtf8Scan {
  bool valid = true;         // the whole text is UTF-8
  bool anyHighByte = false;  // some byte is 0x80 or above
};

// Looks at every byte of `text`; stops early once the text is known not to
// be UTF-8. 32 bytes at a time where the processor has 256-bit vectors.
CUtf8Scan ScanUtf8(std::string_view text);

// The character at the start of `bytes`: its length in bytes (1 to 4) and
// its code point, or 0 when the bytes begin with no whole character.
std::size_t DecodeUtf8Character(std::string_view bytes, char32_t& character);

// Appends the UTF-8 form of `character`; false for a surrogate or a value
// past U+10FFFF.
bool AppendUtf8(char32_t character, std::string& bytes);

#endif  // QUIPSTER_ENGINE_UTF8_H_

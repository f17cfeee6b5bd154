#ifndef QUIPSTER_ENGINE_CP932_H_
#define QUIPSTER_ENGINE_CP932_H_

#include <string>
#include <string_view>

// Code page 932 as the engine knows it: Microsoft's Shift_JIS, with the
// characters of the C library's CP932 codec (taken from it at build time).

// Which bytes lead a double-byte character. A lead byte and the byte after it
// form one character.
constexpr bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The character that a lead byte and the byte after it stand for, as one
// UTF-16 unit (every character of CP932 is one); U+FFFD where the pair
// stands for none. `lead` must be a lead byte.
char16_t Cp932PairCharacter(unsigned char lead, unsigned char second);

// The character a single byte that leads nothing stands for: ASCII as it
// stands, 0xA1-0xDF the half-width katakana; U+FFFD for 0x80, 0xA0 and
// 0xFD-0xFF.
constexpr char16_t Cp932SingleCharacter(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xA1 && byte <= 0xDF) return static_cast<char16_t>(0xFF61 + (byte - 0xA1));
  return u'\uFFFD';
}

// Whether every byte of `text` belongs to a character of CP932: ASCII, a
// half-width katakana, or a pair that stands for a character. Fast enough to
// run over every text the programs detect the encoding of: with 256-bit
// vectors, 64 bytes at a time, the pair table looked up only for the pairs
// outside the kana, the common punctuation and most kanji.
bool IsCp932Text(std::string_view text);

// The same verdict without vector instructions, as IsCp932Text gives it on
// processors without them: a long text is stepped through from several line
// starts at once, a character by two look-ups in small tables.
bool IsCp932TextPortably(std::string_view text);

// Appends the bytes that write `character` in CP932; false, appending
// nothing, when CP932 has no form for it.
bool AppendCp932(char32_t character, std::string& bytes);

#endif  // QUIPSTER_ENGINE_CP932_H_

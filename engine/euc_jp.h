#ifndef QUIPSTER_ENGINE_EUC_JP_H_
#define QUIPSTER_ENGINE_EUC_JP_H_

#include <cstddef>
#include <string>
#include <string_view>

// EUC-JP as the engine knows it: ASCII; JIS X 0208 as two bytes of
// 0xA1-0xFE, with the characters CP932 gives the same row and cell (NEC's
// row 13 and its selection of IBM's kanji in rows 89-92 included), so that
// one table serves both; half-width katakana as 0x8E and a byte of
// 0xA1-0xDF. JIS X 0212 (0x8F and two bytes of 0xA1-0xFE) has no table
// here: such a character is a character of three bytes that the engine steps
// over whole and matches byte for byte, but it has no code point, so it is
// never carried over into another encoding (nor shown but as U+FFFD).

// The length of the character that `rest` begins with, by its bytes alone:
// 1 to 3, never 0 for a text that is not empty; a byte that begins no
// character counts as one. A space or any ASCII byte is always a character
// of its own. Inline, for the walk that steps through a whole text with it.
inline std::size_t EucJpCharacterLength(std::string_view rest) {
  constexpr auto jis = [](unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; };
  if (rest.empty()) return 0;
  const auto first = static_cast<unsigned char>(rest[0]);
  if (first < 0x80 || rest.size() < 2) return 1;
  const auto second = static_cast<unsigned char>(rest[1]);
  if (first == 0x8E) return second >= 0xA1 && second <= 0xDF ? 2 : 1;  // half-width katakana
  if (first == 0x8F) return rest.size() >= 3 && jis(second) && jis(static_cast<unsigned char>(rest[2])) ? 3 : 1;
  return jis(first) && jis(second) ? 2 : 1;
}

// The character `rest` begins with, strictly: its length and code point, or
// 0 when the bytes begin with no character that has one (JIS X 0212, a cell
// no character stands in, bytes of no character).
std::size_t DecodeEucJpCharacter(std::string_view rest, char32_t& character);

// Appends the EUC-JP bytes of `character`; false, appending nothing, where
// EUC-JP as above has no form for it.
bool AppendEucJp(char32_t character, std::string& bytes);

// Whether every byte of `text` belongs to a character of the forms above,
// JIS X 0212 included, whether or not a cell holds one.
bool IsEucJpText(std::string_view text);

#endif  // QUIPSTER_ENGINE_EUC_JP_H_

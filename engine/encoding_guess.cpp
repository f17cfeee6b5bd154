#include "engine/encoding_guess.h"

#include <cstddef>

#include "engine/cp932.h"

namespace {

// What one reading of a text holds, ASCII left out.
struct CReading {
  std::size_t characters = 0;
  std::size_t common = 0;
  std::size_t kana = 0;
};

unsigned char At(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// A JIS X 0208 row (1-94) as common text uses it: the punctuation row, the
// letters and digits row, the kana rows and the level-1 kanji.
bool IsCommonRow(unsigned row) { return row == 1 || row == 3 || row == 4 || row == 5 || (row >= 16 && row <= 47); }

CReading ReadAsEucJp(std::string_view text) {
  CReading reading;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char first = At(text, at);
    if (first < 0x80) {
      ++at;
      continue;
    }
    ++reading.characters;
    if (first == 0x8E) {  // half-width katakana
      at += 2;
      continue;
    }
    if (first == 0x8F) {  // JIS X 0212
      at += 3;
      continue;
    }
    const unsigned row = first - 0xA0u;
    if (IsCommonRow(row)) ++reading.common;
    if (row == 4 || row == 5) ++reading.kana;
    at += 2;
  }
  return reading;
}

CReading ReadAsCp932(std::string_view text) {
  CReading reading;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char first = At(text, at);
    if (first < 0x80) {
      ++at;
      continue;
    }
    ++reading.characters;
    if (!IsCp932LeadByte(first) || at + 1 >= text.size()) {  // half-width katakana
      ++at;
      continue;
    }
    // Rows 1-94 by their lead byte, two a lead: 0x81 rows 1-2, 0x82 rows 3-4
    // (letters, hiragana), 0x83 rows 5-6 (katakana, Greek), 0x88-0x98 level 1.
    const unsigned second = At(text, at + 1);
    const bool secondRow = second >= 0x9F;
    if (first == 0x81 || first == 0x82 || (first == 0x83 && !secondRow)) ++reading.common;
    if ((first == 0x82 && secondRow) || (first == 0x83 && !secondRow)) ++reading.kana;
    if ((first == 0x88 && secondRow) || (first >= 0x89 && first <= 0x97) || (first == 0x98 && !secondRow)) {
      ++reading.common;
    }
    at += 2;
  }
  return reading;
}

}  // namespace

bool LooksFarMoreLikeEucJp(std::string_view text) {
  const CReading euc = ReadAsEucJp(text);
  if (euc.characters == 0 || euc.kana * 8 < euc.characters) return false;
  const CReading cp932 = ReadAsCp932(text);
  // Shares compared without division: EUC-JP's common share at least twice
  // CP932's, and most of its characters common.
  return euc.common * 10 >= euc.characters * 6 && euc.common * cp932.characters >= 2 * cp932.common * euc.characters;
}

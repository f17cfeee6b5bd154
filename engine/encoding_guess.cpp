#include "engine/encoding_guess.h"

#include <cstddef>

#include "engine/cp932.h"

namespace {

// What one reading of a text holds, ASCII left out.
struct CReading {
  std::size_t characters = 0;
  std::size_t common = 0;
  std::size_t kana = 0;   // ー included, which only katakana words use
  std::size_t pairs = 0;  // characters of two bytes
  // Half-width katakana where a writer never puts them (CP932 only).
  std::size_t oddHalfWidth = 0;
};

constexpr unsigned char kProlongedSoundRow = 1;
constexpr unsigned char kProlongedSoundCell = 28;  // ー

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
    const unsigned cell = at + 1 < text.size() ? At(text, at + 1) - 0xA0u : 0;
    if (IsCommonRow(row)) ++reading.common;
    if (row == 4 || row == 5 || (row == kProlongedSoundRow && cell == kProlongedSoundCell)) ++reading.kana;
    at += 2;
  }
  return reading;
}

// Whether a half-width katakana byte can follow `before`, the half-width
// katakana before it or 0 after anything else: a sound mark follows a kana
// that takes it, small kana and ｰ follow kana, punctuation follows a word.
bool FollowsAsWritten(unsigned char before, unsigned char byte) {
  const bool letter = before == 0xA6 || (before >= 0xB1 && before <= 0xDD);  // ｦ, ｱ-ﾝ
  const bool mark = before == 0xDE || before == 0xDF;                        // ﾞ ﾟ
  const bool small = before >= 0xA7 && before <= 0xAF;                       // ｧ-ｯ
  const bool hRow = before >= 0xCA && before <= 0xCE;                        // ﾊ-ﾎ
  if (byte == 0xDE) return hRow || before == 0xB3 || (before >= 0xB6 && before <= 0xC4);
  if (byte == 0xDF) return hRow;
  if (byte >= 0xA7 && byte <= 0xAF) return letter || mark;
  if (byte == 0xB0) return letter || mark || small;
  if (byte == 0xA2) return true;  // ｢
  if (byte >= 0xA1 && byte <= 0xA5) return before != 0;
  return true;
}

CReading ReadAsCp932(std::string_view text) {
  CReading reading;
  unsigned char halfWidthBefore = 0;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char first = At(text, at);
    if (first < 0x80) {
      halfWidthBefore = 0;
      ++at;
      continue;
    }
    ++reading.characters;
    if (!IsCp932LeadByte(first) || at + 1 >= text.size()) {  // half-width katakana
      if (!FollowsAsWritten(halfWidthBefore, first)) ++reading.oddHalfWidth;
      halfWidthBefore = first;
      ++at;
      continue;
    }
    halfWidthBefore = 0;
    ++reading.pairs;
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
  const CReading cp932 = ReadAsCp932(text);
  // Kana a quarter of the characters; half where CP932 reads nothing but
  // half-width katakana, each where a writer would put it.
  const std::size_t kanaShare = cp932.pairs == 0 && cp932.oddHalfWidth == 0 ? 2 : 4;
  if (euc.characters == 0 || euc.kana * kanaShare < euc.characters) return false;
  // Shares compared without division: EUC-JP's common share at least twice
  // CP932's, and most of its characters common.
  return euc.common * 4 >= euc.characters * 3 && euc.common * cp932.characters >= 2 * cp932.common * euc.characters;
}

#include "engine/euc_jp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/cp932.h"

namespace {

constexpr unsigned char kSingleShift2 = 0x8E;  // half-width katakana follows
constexpr unsigned char kSingleShift3 = 0x8F;  // JIS X 0212 follows

constexpr bool IsJisByte(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }
constexpr bool IsHalfWidthKatakana(unsigned char byte) { return byte >= 0xA1 && byte <= 0xDF; }

unsigned char At(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// A JIS X 0208 row and cell (1-94 each) as CP932 writes them. Rows 1-94
// take the lead bytes 0x81-0x9F and 0xE0-0xEF, two rows a lead byte.
std::array<unsigned char, 2> ShiftJisPair(unsigned row, unsigned cell) {
  const unsigned lead = (row - 1) / 2 + (row <= 62 ? 0x81 : 0xC1);
  unsigned second;
  if (row % 2 == 0) {
    second = cell + 0x9E;
  } else {
    second = cell + 0x3F;
    if (second >= 0x7F) ++second;  // 0x7F is never a second byte
  }
  return {static_cast<unsigned char>(lead), static_cast<unsigned char>(second)};
}

// The row and cell of a CP932 pair whose lead byte is at most 0xEF.
std::array<unsigned char, 2> JisRowCell(unsigned lead, unsigned second) {
  unsigned row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1;
  unsigned cell;
  if (second >= 0x9F) {
    ++row;
    cell = second - 0x9E;
  } else {
    cell = second - 0x3F - (second >= 0x80 ? 1 : 0);
  }
  return {static_cast<unsigned char>(row), static_cast<unsigned char>(cell)};
}

// CP932 writes a few characters of NEC's row 13 and of rows 89-92 with its
// own IBM rows (lead 0xFA-0xFC), which EUC-JP lacks: for those, the pair in
// rows 1-94 that stands for the same character. Sorted by character.
struct CAlternativePair {
  char32_t character;
  unsigned char lead;
  unsigned char second;
};

const std::vector<CAlternativePair>& AlternativePairs() {
  static const std::vector<CAlternativePair> pairs = [] {
    std::vector<CAlternativePair> found;
    for (const unsigned lead : {0x87u, 0xEDu, 0xEEu}) {
      for (unsigned second = 0x40; second <= 0xFC; ++second) {
        const char16_t character = Cp932PairCharacter(static_cast<unsigned char>(lead), static_cast<unsigned char>(second));
        if (character == u'\uFFFD') continue;
        std::string bytes;
        if (AppendCp932(character, bytes) && bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0xF0) {
          found.push_back({character, static_cast<unsigned char>(lead), static_cast<unsigned char>(second)});
        }
      }
    }
    std::sort(found.begin(), found.end(),
              [](const CAlternativePair& a, const CAlternativePair& b) { return a.character < b.character; });
    return found;
  }();
  return pairs;
}

bool AppendRowCell(unsigned lead, unsigned second, std::string& bytes) {
  if (lead >= 0xF0) return false;
  const std::array<unsigned char, 2> rowCell = JisRowCell(lead, second);
  bytes += static_cast<char>(rowCell[0] + 0xA0);
  bytes += static_cast<char>(rowCell[1] + 0xA0);
  return true;
}

}  // namespace

std::size_t DecodeEucJpCharacter(std::string_view rest, char32_t& character) {
  if (rest.empty()) return 0;
  const unsigned char first = At(rest, 0);
  if (first < 0x80) {
    character = first;
    return 1;
  }
  const std::size_t length = EucJpCharacterLength(rest);
  if (length != 2) return 0;  // no character, or JIS X 0212
  const unsigned char second = At(rest, 1);
  if (first == kSingleShift2) {
    character = Cp932SingleCharacter(second);
    return 2;
  }
  const std::array<unsigned char, 2> pair = ShiftJisPair(first - 0xA0u, second - 0xA0u);
  const char16_t unit = Cp932PairCharacter(pair[0], pair[1]);
  if (unit == u'\uFFFD') return 0;
  character = unit;
  return 2;
}

bool AppendEucJp(char32_t character, std::string& bytes) {
  std::string cp932;
  if (!AppendCp932(character, cp932)) return false;
  const unsigned char first = static_cast<unsigned char>(cp932[0]);
  if (cp932.size() == 1) {
    if (first >= 0x80) bytes += static_cast<char>(kSingleShift2);
    bytes += cp932[0];
    return true;
  }
  if (AppendRowCell(first, static_cast<unsigned char>(cp932[1]), bytes)) return true;
  const std::vector<CAlternativePair>& alternatives = AlternativePairs();
  const auto found = std::lower_bound(alternatives.begin(), alternatives.end(), character,
                                      [](const CAlternativePair& p, char32_t c) { return p.character < c; });
  return found != alternatives.end() && found->character == character &&
         AppendRowCell(found->lead, found->second, bytes);
}

bool IsEucJpText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char first = At(text, at);
    if (first < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = EucJpCharacterLength(text.substr(at));
    if (length == 1) return false;
    at += length;
  }
  return true;
}

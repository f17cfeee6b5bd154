#ifndef QUIPSTER_ENGINE_PREFIX_KEYS_H_
#define QUIPSTER_ENGINE_PREFIX_KEYS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/mode_rule.h"

// The positions of a text where one of many patterns may stand, judged by
// their first few bytes, for a mode of more patterns than CPatternFilter
// compares side by side: every pattern's first KeyLength() bytes, its key,
// in a hashed bit set. A position passes where its key is in the set, or
// where its first two bytes are those of a pattern shorter than a key. The
// key length is the longest that leaves few patterns shorter: long enough to
// tell apart the words of a mode, which in Japanese often share their first
// character and in UTF-8 their first two bytes (all hiragana do), short
// enough that few patterns are judged by their first two bytes alone. Of the
// positions where no pattern stands, a few in a hundred pass.
//
// A mode of many patterns has a second look taken at each position that
// passes, by a longer key (half as long again) or, for a pattern shorter
// than that, the whole pattern: a few look-ups side by side, where walking
// the index past a key that many patterns share would cost several reads
// from memory, and the draw and the walk a position that passes costs.
//
// Built from the rules as they stand (rules without alternatives are left
// out); never changes after.
class CPrefixKeys {
 public:
  // Bytes read from a position on.
  static constexpr std::size_t kReach = 16;
  // The longest key.
  static constexpr std::size_t kLongestKey = 8;

  explicit CPrefixKeys(const std::vector<CModeRule>& rules);

  // The key length for the patterns of `rules` that have alternatives: 3 to
  // kLongestKey.
  static std::size_t KeyLengthFor(const std::vector<CModeRule>& rules);

  // Bit i: position i of `data` passes, for i below `count` (at most 64).
  // Reads data[0 .. count + kReach). `wide`: the processor has 256-bit
  // vectors. The first look only: SecondLook takes the second.
  std::uint64_t Hits(const char* data, std::size_t count, bool wide) const;

  // Whether the keys have a second look (a mode of many patterns), and
  // the hits of the first look (`hits`, of positions from `data` on, as
  // Hits reads them) that pass it.
  bool HasSecondLook() const { return m_nLongKeyLength != 0; }
  std::uint64_t SecondLook(const char* data, std::uint64_t hits) const;

  std::size_t KeyLength() const { return m_nKeyLength; }

 private:
  std::uint32_t KeyOf(const char* data) const;
  void AddLongKeys(const std::vector<CModeRule>& rules, std::size_t patterns);
  // The hash of the first `length` bytes of `data` (up to kReach), and that
  // length.
  std::size_t LongKeyOf(const char* data, std::size_t length) const;

  using PairBits = std::array<std::uint64_t, 256 * 256 / 64>;
  PairBits m_shortPairs{};  // of the patterns shorter than a key, and every pair a one-byte pattern begins
  bool m_bShortPatterns = false;
  std::size_t m_nKeyLength = 0;
  // A key is hashed from the bytes of its first and second four, each
  // masked to the key's.
  std::uint32_t m_nLowMask = 0;
  std::uint32_t m_nHighMask = 0;
  int m_nKeyShift = 0;
  std::vector<std::uint64_t> m_keys;
  // The second look: 0 for none.
  std::size_t m_nLongKeyLength = 0;
  std::uint32_t m_nShorterLengths = 0;  // bit n: a pattern of n bytes, not shorter than a key
  int m_nLongKeyShift = 0;
  std::vector<std::uint64_t> m_longKeys;  // the long keys, and whole patterns shorter
};

#endif  // QUIPSTER_ENGINE_PREFIX_KEYS_H_

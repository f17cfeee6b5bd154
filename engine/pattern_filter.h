#ifndef QUIPSTER_ENGINE_PATTERN_FILTER_H_
#define QUIPSTER_ENGINE_PATTERN_FILTER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mode_rule.h"
#include "engine/prefix_keys.h"

// Finds the positions of a text at which a rule of a mode may apply, so that
// a walk over a long text passes over all others without comparing any
// pattern. It only ever rules positions out: where it says "maybe",
// ApplyRules decides. Built from the mode's rules as they stand; build a new
// one when they change (CCompiledMode holds one).
class CPatternFilter {
 public:
  explicit CPatternFilter(const std::vector<CModeRule>& rules);

  // Whether a rule may apply to the text `rest` that starts at a position,
  // judged by its first two bytes.
  bool MayApplyAt(std::string_view rest) const {
    if (m_bEverywhere) return true;
    if (rest.size() >= 2) return HasPair(PairIndex(rest[0], rest[1]));
    if (rest.size() == 1) return (m_singles[static_cast<unsigned char>(rest[0]) >> 6] >> (rest[0] & 63)) & 1;
    return false;
  }

 private:
  friend class CCandidateScanner;

  // Each pattern is looked for by at most kPrefixLength of its bytes,
  // chosen among its first kWindow: the ones least common in Japanese text,
  // so that a pattern whose first bytes are the lead bytes every kana has
  // (UTF-8's E3) still rules out nearly every position where it is not.
  static constexpr std::size_t kPrefixLength = 4;
  static constexpr std::size_t kWindow = 8;

  static std::size_t PairIndex(char first, char second) {
    return static_cast<std::size_t>(static_cast<unsigned char>(first)) << 8 |
           static_cast<unsigned char>(second);
  }
  bool HasPair(std::size_t pair) const { return (m_pairs[pair >> 6] >> (pair & 63)) & 1; }
  std::uint64_t PairHits(const char* data, std::size_t count) const;
  void AddPrefix(const std::string& pattern);
  void AddPair(std::size_t pair) { m_pairs[pair >> 6] |= std::uint64_t{1} << (pair & 63); }

  // Bit sets: the two leading bytes of some pattern, and one-byte patterns.
  std::array<std::uint64_t, 256 * 256 / 64> m_pairs{};
  std::array<std::uint64_t, 256 / 64> m_singles{};
  bool m_bEverywhere = false;  // an empty pattern stands everywhere

  // The patterns' distinct prefixes: up to kPrefixLength bytes (all of a
  // shorter pattern) and where in the pattern each stands, each byte
  // repeated 32 times, for comparing 16 or 32 positions at a time. Kept by
  // their number of bytes, m_prefixes[count - 1], so that comparing one
  // takes a fixed number of steps.
  struct VectorPrefix {
    alignas(32) std::uint8_t bytes[kPrefixLength][32];
    std::uint8_t offsets[kPrefixLength];
  };
  std::vector<VectorPrefix> m_prefixes[kPrefixLength];
  std::size_t m_nPrefixes = 0;  // in all lengths
  // More prefixes than comparing them pays for: positions are judged by
  // the patterns' keys (prefix_keys.h), and no prefixes are kept.
  bool m_bManyPrefixes = false;
  std::unique_ptr<const CPrefixKeys> m_keys;  // with many prefixes
};

// Walks one text from left to right with a CPatternFilter, remembering what
// it learnt about the block of positions (16, or 64 where the processor has
// 256-bit vectors) it looked at last, so that asking for the next candidate
// again and again costs little.
class CCandidateScanner {
 public:
  // kWidest: 64 positions where the processor has 256-bit vectors, else 16.
  // kNarrow: 16 always, as on processors without them.
  enum class Width { kWidest, kNarrow };

  CCandidateScanner(const CPatternFilter& filter, std::string_view text, Width width = Width::kWidest);

  // The first position p in [from, to) at which a rule may apply, or `to`
  // when there is none. `to` is at most the text's size plus one.
  std::size_t Next(std::size_t from, std::size_t to) {
    if (from >= m_nBlock && from - m_nBlock < m_nBlockSize && from < to) {
      if (const std::uint64_t ahead = m_nHits >> (from - m_nBlock)) {
        const std::size_t hit = from + static_cast<std::size_t>(__builtin_ctzll(ahead));
        return hit < to ? hit : to;
      }
    }
    return NextAfterBlock(from, to);
  }

 private:
  std::size_t NextAfterBlock(std::size_t from, std::size_t to);
  // Looks at the block of positions from `from` on, by the prefixes or,
  // with many, by the pairs; false when too few bytes remain for that.
  bool LoadBlock(std::size_t from);
  bool LoadPairBlock(std::size_t from);
  std::size_t ScanOneByOne(std::size_t from, std::size_t to) const;

  const CPatternFilter& m_filter;
  std::string_view m_text;
  std::size_t m_nBlockSize;         // positions per block: 16, or 64 with 256-bit vectors
  bool m_bWide;                     // 32 positions with 256-bit vectors
  std::size_t m_nBlock = SIZE_MAX;  // first position of the block looked at last
  std::uint64_t m_nHits = 0;        // bit i: a rule may apply at m_nBlock + i
};

#endif  // QUIPSTER_ENGINE_PATTERN_FILTER_H_

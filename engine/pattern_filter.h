#ifndef QUIPSTER_ENGINE_PATTERN_FILTER_H_
#define QUIPSTER_ENGINE_PATTERN_FILTER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mode_rule.h"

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
  // the pair bit set, and no prefixes are kept.
  bool m_bManyPrefixes = false;

  // Keys: where a few byte pairs (a byte, for a pattern of one byte) stand
  // between them in every pattern, as the built-in patterns all hold 「。」
  // or 「、」, the text is looked for those, which takes far fewer compares
  // than every prefix: the places where a key stands, moved back by where
  // it stands in a pattern, are where that pattern may begin, and a byte
  // or two more of the pattern (its least common) rule out most of them.
  static constexpr std::size_t kMostKeys = 3;
  static constexpr std::size_t kKeyWindow = 16;  // keys and the bytes more stand within a pattern's first
  static constexpr std::size_t kMostOtherBytes = 2;
  // A byte to find, repeated for 32 positions at a time, as in
  // VectorPrefix, and where it stands from a position.
  struct ByteToFind {
    alignas(32) std::uint8_t bytes[32];
    std::size_t offset;
  };
  // A pattern as the keys find it: key `key` stands at `offset` in it, and
  // m_otherBytes[others[i]] for i below nOthers are bytes more of it.
  struct KeyedPattern {
    std::size_t key;
    std::size_t offset;
    std::size_t nOthers;
    std::size_t others[kMostOtherBytes];
  };
  void ChooseKeys(const std::vector<std::string>& patterns);
  void AddKeyedPattern(const std::string& pattern, const std::string& key, std::size_t keyIndex);
  std::size_t AddByteToFind(std::uint8_t byte, std::size_t offset);
  // Key k stands where m_keyBytes[2 * k] and [2 * k + 1] both do (for a
  // key of one byte, that byte twice); no keys: the text is looked for by
  // the prefixes.
  std::size_t m_nKeys = 0;
  std::vector<ByteToFind> m_keyBytes;
  std::vector<ByteToFind> m_otherBytes;
  std::vector<KeyedPattern> m_keyed;
};

// Walks one text from left to right with a CPatternFilter, remembering what
// it learnt about the block of 64 positions it looked at last, so that
// asking for the next candidate again and again costs little. Blocks start
// at multiples of 64; the last ones are read from a copy of the text's end
// that is padded with zeros, so that the same compares serve up to the end.
class CCandidateScanner {
 public:
  // kWidest: 256-bit vectors where the processor has them, else 128-bit.
  // kNarrow: 128-bit vectors always, as on processors without them.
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
  static constexpr std::size_t kBlock = 64;
  // The bytes a block's compares read from its start: the keys' next block
  // and the pair after its last position.
  static constexpr std::size_t kBlockReach = 2 * kBlock + 8;

  std::size_t NextAfterBlock(std::size_t from, std::size_t to);
  // Looks at the block of positions that holds `from`, by the keys, by the
  // prefixes or, with many, by the pairs; false when too few bytes remain
  // for that.
  bool LoadBlock(std::size_t from);
  bool LoadPairBlock(std::size_t from);
  // The block at `block` (a multiple of kBlock), by the keys or by the
  // prefixes: bit i, a rule may apply at block + i.
  std::uint64_t KeyBlock(std::size_t block, const char* data);
  std::uint64_t PrefixBlock(const char* data) const;
  // Bit i of hits[j]: bytes[j] stands at data + i + its offset.
  void ByteHits(const char* data, const std::vector<CPatternFilter::ByteToFind>& bytes, std::uint64_t* hits) const;
  // The text from `block` on, read kBlockReach bytes at a time: the text
  // itself, or near its end a copy padded with zeros.
  const char* BlockBytes(std::size_t block);
  std::size_t ScanOneByOne(std::size_t from, std::size_t to) const;

  const CPatternFilter& m_filter;
  std::string_view m_text;
  std::size_t m_nBlockSize = kBlock;  // positions per block
  bool m_bWide;                       // 256-bit vectors
  std::size_t m_nBlock = SIZE_MAX;    // first position of the block looked at last
  std::uint64_t m_nHits = 0;          // bit i: a rule may apply at m_nBlock + i
  // Bit i of m_keysAhead[k]: key k stands at m_nKeysAhead + i, found while
  // looking at the block before.
  std::size_t m_nKeysAhead = SIZE_MAX;
  std::uint64_t m_keysAhead[CPatternFilter::kMostKeys] = {};
  alignas(32) char m_end[kBlockReach + 32];  // the padded copy of the text's end
};

#endif  // QUIPSTER_ENGINE_PATTERN_FILTER_H_

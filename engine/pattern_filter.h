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

  // Keys: where a few byte pairs (a byte, for a pattern of one byte) stand
  // between them in every pattern, as the built-in patterns all hold 「。」
  // or 「、」, each pair is compared once for all the patterns that hold it
  // at the same place, and of each of those only its least common byte
  // more, which takes far fewer compares than every prefix whole.
  static constexpr std::size_t kMostKeys = 3;
  static constexpr std::size_t kKeyWindow = 16;  // keys and the bytes more stand within a pattern's first
  static constexpr std::size_t kMostAlternatives = 4;
  // The patterns that hold one key at one place, or up to
  // kMostAlternatives of them: a position is a candidate where the key
  // stands there (bytes 0 and 1; a key of one byte is that byte twice) and
  // one of the bytes more (2 and on) does. Bytes and offsets as in
  // VectorPrefix. Kept by their number of bytes more, m_keyGroups[count];
  // with none, a pattern is no more than the key.
  struct VectorKeyGroup {
    alignas(32) std::uint8_t bytes[2 + kMostAlternatives][32];
    std::uint8_t offsets[2 + kMostAlternatives];
  };
  void ChooseKeys(const std::vector<std::string>& patterns);
  void AddKeyGroups(const std::vector<std::string>& patterns, const std::vector<std::string>& keys,
                    const std::vector<std::size_t>& keyOf);
  std::vector<VectorKeyGroup> m_keyGroups[kMostAlternatives + 1];
  bool m_bByKeys = false;  // else the text is looked for by the prefixes
  std::unique_ptr<const CPrefixKeys> m_keys;  // with many prefixes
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
  // The bytes a block's compares read from its start: up to a pattern's
  // kKeyWindow-th byte from its last position.
  static constexpr std::size_t kBlockReach = kBlock + CPatternFilter::kKeyWindow;

  std::size_t NextAfterBlock(std::size_t from, std::size_t to);
  // Looks at the block of positions that holds `from`, by the keys, by the
  // prefixes or, with many, by the pairs; false when too few bytes remain
  // for that.
  bool LoadBlock(std::size_t from);
  bool LoadPairBlock(std::size_t from);
  // The block whose bytes start at `data`, by the keys or by the
  // prefixes: bit i, a rule may apply at its position i.
  std::uint64_t KeyBlock(const char* data) const;
  std::uint64_t PrefixBlock(const char* data) const;
  // The text from `block` on, read kBlockReach bytes at a time: the text
  // itself, or near its end a copy padded with zeros.
  const char* BlockBytes(std::size_t block);
  std::size_t ScanOneByOne(std::size_t from, std::size_t to) const;
  // The keys' hits of the block at `data`, with the second look while it
  // pays.
  std::uint64_t KeyHits(const char* data);

  const CPatternFilter& m_filter;
  std::string_view m_text;
  std::size_t m_nBlockSize = kBlock;  // positions per block
  bool m_bWide;                       // 256-bit vectors
  std::size_t m_nBlock = SIZE_MAX;    // first position of the block looked at last
  std::uint64_t m_nHits = 0;          // bit i: a rule may apply at m_nBlock + i
  // The second look pays where it rules out many of the first look's hits;
  // in a stretch of text where it rules out few (a mode of the very words
  // the text is full of), it is left out, for kBlocksWithoutSecondLook
  // blocks after each kSecondLookSample hits it looked at. Which positions
  // the scanner yields changes, never the walk's result.
  static constexpr std::size_t kSecondLookSample = 1024;
  static constexpr std::size_t kBlocksWithoutSecondLook = 1024;
  std::size_t m_nLooked = 0;           // first-look hits of the sample so far
  std::size_t m_nKept = 0;             // of those, the ones the second look kept
  std::size_t m_nBlocksUnlooked = 0;   // blocks still to go without it
  alignas(32) char m_end[kBlockReach + 32];  // the padded copy of the text's end
};

#endif  // QUIPSTER_ENGINE_PATTERN_FILTER_H_

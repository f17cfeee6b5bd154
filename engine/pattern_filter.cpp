#include "engine/pattern_filter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUIPSTER_X86_VECTORS 1
#endif

namespace {

// Above this many distinct prefixes, comparing them all costs more than one
// table look-up per position.
constexpr std::size_t kMostPrefixesToCompare = 12;

// How often a byte turns up in Japanese text, roughly: the lead byte of
// UTF-8 kana (E3) most, then the lead bytes of CP932 kana and punctuation
// (81-83), which are also the second bytes of UTF-8 kana and punctuation
// (80-83), the lead bytes of UTF-8 kanji (E4-E9) and the space.
int Commonness(unsigned char byte) {
  if (byte == 0xE3) return 3;
  if ((byte >= 0x80 && byte <= 0x83) || (byte >= 0xE4 && byte <= 0xE9) || byte == ' ') return 2;
  return 1;
}

// Where the compared bytes of `pattern` stand, in order: all of a short
// pattern, else its least common bytes among the first kWindow.
std::vector<std::size_t> ComparedOffsets(const std::string& pattern, std::size_t count, std::size_t window) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::min(pattern.size(), window); ++i) offsets.push_back(i);
  if (offsets.size() > count) {
    std::stable_sort(offsets.begin(), offsets.end(), [&](std::size_t a, std::size_t b) {
      return Commonness(static_cast<unsigned char>(pattern[a])) < Commonness(static_cast<unsigned char>(pattern[b]));
    });
    offsets.resize(count);
    std::sort(offsets.begin(), offsets.end());
  }
  return offsets;
}

// Past this many distinct patterns, finding them by keys is not tried.
constexpr std::size_t kMostKeyedPatterns = 12;

// A key above this (Commonness of its bytes, added up; a one-byte key's
// counted twice) stands too often in Japanese text to look for it: UTF-8's
// E3 80 leads every 「、」 and 「。」, and E3 81 half the kana.
constexpr int kMostCommonKey = 4;

int KeyCommonness(std::string_view key) {
  const int first = Commonness(static_cast<unsigned char>(key[0]));
  return key.size() == 1 ? 2 * first : first + Commonness(static_cast<unsigned char>(key[1]));
}

// Where `key` stands first within the first `window` bytes of `pattern`,
// or npos.
std::size_t KeyOffset(const std::string& pattern, std::string_view key, std::size_t window) {
  const std::size_t at = pattern.find(key);
  return at != std::string::npos && at + key.size() <= std::min(pattern.size(), window) ? at : std::string::npos;
}

}  // namespace

CPatternFilter::CPatternFilter(const std::vector<CModeRule>& rules) {
  std::vector<std::string> patterns;
  for (const CModeRule& rule : rules) {
    if (rule.GetTexts().empty()) continue;  // never applies
    const std::string& pattern = rule.GetPattern();
    if (pattern.empty()) {
      m_bEverywhere = true;
      continue;
    }
    if (pattern.size() == 1) {
      const unsigned char first = static_cast<unsigned char>(pattern[0]);
      m_singles[first >> 6] |= std::uint64_t{1} << (first & 63);
      for (std::size_t second = 0; second < 256; ++second) AddPair(std::size_t{first} << 8 | second);
    } else {
      AddPair(PairIndex(pattern[0], pattern[1]));
    }
    if (!m_bManyPrefixes) AddPrefix(pattern);
    if (patterns.size() <= kMostKeyedPatterns && std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) {
      patterns.push_back(pattern);
    }
  }
  if (m_bManyPrefixes) m_keys = std::make_unique<const CPrefixKeys>(rules);
  if (!m_bEverywhere && !m_bManyPrefixes && patterns.size() <= kMostKeyedPatterns) ChooseKeys(patterns);
}

// Greedily: each round takes the key, of those not too common, that most
// of the patterns not yet covered hold, the least common of those. Gives
// up, leaving the prefixes to do the work, when that takes more than
// kMostKeys keys or no fewer compares than the prefixes.
void CPatternFilter::ChooseKeys(const std::vector<std::string>& patterns) {
  std::vector<std::string> keys;
  std::vector<std::size_t> keyOf(patterns.size(), SIZE_MAX);
  for (std::size_t left = patterns.size(); left > 0;) {
    if (keys.size() == kMostKeys) return;
    std::string best;
    std::size_t bestHolders = 0;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
      if (keyOf[p] != SIZE_MAX) continue;
      const std::string& pattern = patterns[p];
      const std::size_t ends = pattern.size() == 1 ? 1 : std::min(pattern.size(), kKeyWindow) - 1;
      for (std::size_t at = 0; at < ends; ++at) {
        const std::string key = pattern.substr(at, pattern.size() == 1 ? 1 : 2);
        if (KeyCommonness(key) > kMostCommonKey) continue;
        std::size_t holders = 0;
        for (std::size_t q = 0; q < patterns.size(); ++q) {
          holders += keyOf[q] == SIZE_MAX && KeyOffset(patterns[q], key, kKeyWindow) != std::string::npos;
        }
        if (holders > bestHolders || (holders == bestHolders && KeyCommonness(key) < KeyCommonness(best))) {
          best = key;
          bestHolders = holders;
        }
      }
    }
    if (best.empty()) return;
    for (std::size_t q = 0; q < patterns.size(); ++q) {
      if (keyOf[q] == SIZE_MAX && KeyOffset(patterns[q], best, kKeyWindow) != std::string::npos) keyOf[q] = keys.size();
    }
    keys.push_back(best);
    left -= bestHolders;
  }
  AddKeyGroups(patterns, keys, keyOf);
}

// Each pattern, `keys[keyOf[p]]` its key, into the group of its key at its
// place, with its least common byte among its first kKeyWindow besides
// the key; none where they cost no fewer compares than the prefixes.
void CPatternFilter::AddKeyGroups(const std::vector<std::string>& patterns, const std::vector<std::string>& keys,
                                  const std::vector<std::size_t>& keyOf) {
  struct Group {
    std::size_t key;
    std::size_t offset;
    bool alone;
    std::vector<std::pair<std::size_t, char>> alternatives;
  };
  std::vector<Group> groups;
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    const std::string& pattern = patterns[p];
    const std::size_t offset = KeyOffset(pattern, keys[keyOf[p]], kKeyWindow);
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& known) { return known.key == keyOf[p] && known.offset == offset; });
    if (group == groups.end()) group = groups.insert(groups.end(), Group{keyOf[p], offset, false, {}});
    if (group->alone) continue;
    std::size_t least = std::string::npos;
    for (std::size_t i = 0; i < std::min(pattern.size(), kKeyWindow); ++i) {
      const bool inKey = i >= offset && i < offset + keys[keyOf[p]].size();
      if (!inKey && (least == std::string::npos || Commonness(static_cast<unsigned char>(pattern[i])) <
                                                       Commonness(static_cast<unsigned char>(pattern[least])))) {
        least = i;
      }
    }
    if (least == std::string::npos) {
      group->alone = true;  // the key is all of the pattern
      group->alternatives.clear();
    } else if (std::find(group->alternatives.begin(), group->alternatives.end(), std::pair(least, pattern[least])) ==
               group->alternatives.end()) {
      group->alternatives.emplace_back(least, pattern[least]);
    }
  }
  std::size_t keyCompares = 0;
  for (const Group& group : groups) keyCompares += 2 + group.alternatives.size();
  std::size_t prefixCompares = 0;
  for (std::size_t length = 1; length <= kPrefixLength; ++length) prefixCompares += length * m_prefixes[length - 1].size();
  if (keyCompares >= prefixCompares) return;

  for (const Group& group : groups) {
    const std::string& key = keys[group.key];
    for (std::size_t first = 0; first == 0 || first < group.alternatives.size(); first += kMostAlternatives) {
      const std::size_t count = std::min(group.alternatives.size() - first, kMostAlternatives);
      VectorKeyGroup vector{};
      const auto set = [&](std::size_t j, std::size_t offset, char byte) {
        vector.offsets[j] = static_cast<std::uint8_t>(offset);
        std::fill(std::begin(vector.bytes[j]), std::end(vector.bytes[j]), static_cast<std::uint8_t>(byte));
      };
      set(0, group.offset, key.front());
      set(1, group.offset + key.size() - 1, key.back());
      for (std::size_t j = 0; j < count; ++j) {
        set(2 + j, group.alternatives[first + j].first, group.alternatives[first + j].second);
      }
      m_keyGroups[count].push_back(vector);
    }
  }
  m_bByKeys = true;
}

void CPatternFilter::AddPrefix(const std::string& pattern) {
  VectorPrefix prefix{};
  const std::vector<std::size_t> offsets = ComparedOffsets(pattern, kPrefixLength, kWindow);
  const std::size_t length = std::min(offsets.size(), kPrefixLength);
  for (std::size_t j = 0; j < kPrefixLength && j < length; ++j) {
    prefix.offsets[j] = static_cast<std::uint8_t>(offsets[j]);
    std::fill(std::begin(prefix.bytes[j]), std::end(prefix.bytes[j]), static_cast<std::uint8_t>(pattern[offsets[j]]));
  }
  std::vector<VectorPrefix>& sameLength = m_prefixes[length - 1];
  const bool known = std::any_of(sameLength.begin(), sameLength.end(), [&](const VectorPrefix& other) {
    return std::equal(std::begin(other.offsets), std::end(other.offsets), std::begin(prefix.offsets)) &&
           std::equal(&other.bytes[0][0], &other.bytes[0][0] + sizeof other.bytes, &prefix.bytes[0][0]);
  });
  if (known) return;
  if (++m_nPrefixes > kMostPrefixesToCompare) {
    // Past the cap, collecting more would only cost time and memory.
    m_bManyPrefixes = true;
    for (std::vector<VectorPrefix>& prefixes : m_prefixes) prefixes = {};
    return;
  }
  sameLength.push_back(prefix);
}

// Bit i: the pair of bytes at data + i is one that some pattern begins with.
// Reads data[0 .. count]. Without a branch per position, which the pairs of a
// Japanese text would mispredict half of the time.
std::uint64_t CPatternFilter::PairHits(const char* data, std::size_t count) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::uint64_t hits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t pair = std::size_t{bytes[i]} << 8 | bytes[i + 1];
    hits |= ((m_pairs[pair >> 6] >> (pair & 63)) & 1) << i;
  }
  return hits;
}

std::size_t CCandidateScanner::ScanOneByOne(std::size_t from, std::size_t to) const {
  for (std::size_t p = from; p < to; ++p) {
    if (m_filter.MayApplyAt(m_text.substr(p))) return p;
  }
  return to;
}

#if QUIPSTER_X86_VECTORS
namespace {

// Bits i of the results below: one of the prefixes stands at data + i. A
// prefix of L bytes compares L vectors of the positions' bytes, each loaded
// at its offset from data (from the first level of the cache, as the blocks
// follow each other), a number of steps fixed at compile time.

template <std::size_t kLength, typename VectorPrefix>
__m128i OrHits16(const char* data, const std::vector<VectorPrefix>& prefixes, __m128i hits) {
  for (const VectorPrefix& prefix : prefixes) {
    __m128i match = _mm_set1_epi8(-1);
    for (std::size_t j = 0; j < kLength; ++j) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + prefix.offsets[j]));
      match = _mm_and_si128(match, _mm_cmpeq_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(prefix.bytes[j]))));
    }
    hits = _mm_or_si128(hits, match);
  }
  return hits;
}

// For i below 16. Reads data[0 .. 16 + kWindow - 2].
template <std::size_t kPrefixLength, typename VectorPrefix>
std::uint32_t Hits16(const char* data, const std::vector<VectorPrefix> (&prefixes)[kPrefixLength]) {
  static_assert(kPrefixLength == 4);
  __m128i hits = _mm_setzero_si128();
  hits = OrHits16<1>(data, prefixes[0], hits);
  hits = OrHits16<2>(data, prefixes[1], hits);
  hits = OrHits16<3>(data, prefixes[2], hits);
  hits = OrHits16<4>(data, prefixes[3], hits);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
}

// The same for 64 positions, two vectors of 32, on processors with 256-bit
// vectors; each prefix's bytes are loaded once for both.
template <std::size_t kLength, typename VectorPrefix>
__attribute__((target("avx2"), always_inline)) inline void OrHits64(const char* data,
                                                                    const std::vector<VectorPrefix>& prefixes,
                                                                    __m256i& low, __m256i& high) {
  for (const VectorPrefix& prefix : prefixes) {
    __m256i matchLow = _mm256_set1_epi8(-1);
    __m256i matchHigh = _mm256_set1_epi8(-1);
    for (std::size_t j = 0; j < kLength; ++j) {
      const __m256i wanted = _mm256_load_si256(reinterpret_cast<const __m256i*>(prefix.bytes[j]));
      const char* at = data + prefix.offsets[j];
      matchLow = _mm256_and_si256(
          matchLow, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), wanted));
      matchHigh = _mm256_and_si256(
          matchHigh, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), wanted));
    }
    low = _mm256_or_si256(low, matchLow);
    high = _mm256_or_si256(high, matchHigh);
  }
}

// For i below 64. Reads data[0 .. 64 + kWindow - 2].
template <std::size_t kPrefixLength, typename VectorPrefix>
__attribute__((target("avx2"))) std::uint64_t Hits64(const char* data,
                                                     const std::vector<VectorPrefix> (&prefixes)[kPrefixLength]) {
  static_assert(kPrefixLength == 4);
  __m256i low = _mm256_setzero_si256();
  __m256i high = _mm256_setzero_si256();
  OrHits64<1>(data, prefixes[0], low, high);
  OrHits64<2>(data, prefixes[1], low, high);
  OrHits64<3>(data, prefixes[2], low, high);
  OrHits64<4>(data, prefixes[3], low, high);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// Bits i of the results below: the key of a key group and one of its bytes
// more stand at data + i, compared as the prefixes are. Read data[0 ..
// 63 + kKeyWindow - 1].

template <std::size_t kAlternatives, typename VectorKeyGroup>
__m128i OrKeyHits16(const char* data, const std::vector<VectorKeyGroup>& groups, __m128i hits) {
  const auto at = [&](const VectorKeyGroup& group, std::size_t j) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + group.offsets[j])),
                          _mm_load_si128(reinterpret_cast<const __m128i*>(group.bytes[j])));
  };
  for (const VectorKeyGroup& group : groups) {
    __m128i match = _mm_and_si128(at(group, 0), at(group, 1));
    if constexpr (kAlternatives > 0) {
      __m128i alternatives = at(group, 2);
      for (std::size_t j = 3; j < 2 + kAlternatives; ++j) alternatives = _mm_or_si128(alternatives, at(group, j));
      match = _mm_and_si128(match, alternatives);
    }
    hits = _mm_or_si128(hits, match);
  }
  return hits;
}

template <typename VectorKeyGroup, std::size_t kCounts>
std::uint64_t KeyHits64Narrow(const char* data, const std::vector<VectorKeyGroup> (&groups)[kCounts]) {
  static_assert(kCounts == 5);
  std::uint64_t hits = 0;
  for (std::size_t quarter = 0; quarter < 64; quarter += 16) {
    const char* at = data + quarter;
    __m128i found = _mm_setzero_si128();
    found = OrKeyHits16<0>(at, groups[0], found);
    found = OrKeyHits16<1>(at, groups[1], found);
    found = OrKeyHits16<2>(at, groups[2], found);
    found = OrKeyHits16<3>(at, groups[3], found);
    found = OrKeyHits16<4>(at, groups[4], found);
    hits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << quarter;
  }
  return hits;
}

// The same, 32 positions at a time, each group's bytes loaded once for both
// halves of the block.
template <std::size_t kAlternatives, typename VectorKeyGroup>
__attribute__((target("avx2"), always_inline)) inline void OrKeyHits64(const char* data,
                                                                       const std::vector<VectorKeyGroup>& groups,
                                                                       __m256i& low, __m256i& high) {
  for (const VectorKeyGroup& group : groups) {
    __m256i match[2];
    __m256i alternatives[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
    for (std::size_t j = 0; j < 2 + kAlternatives; ++j) {
      const __m256i wanted = _mm256_load_si256(reinterpret_cast<const __m256i*>(group.bytes[j]));
      for (std::size_t half = 0; half < 2; ++half) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32 * half + group.offsets[j]));
        const __m256i equal = _mm256_cmpeq_epi8(bytes, wanted);
        if (j == 0) match[half] = equal;
        if (j == 1) match[half] = _mm256_and_si256(match[half], equal);
        if (j >= 2) alternatives[half] = _mm256_or_si256(alternatives[half], equal);
      }
    }
    if constexpr (kAlternatives > 0) {
      match[0] = _mm256_and_si256(match[0], alternatives[0]);
      match[1] = _mm256_and_si256(match[1], alternatives[1]);
    }
    low = _mm256_or_si256(low, match[0]);
    high = _mm256_or_si256(high, match[1]);
  }
}

template <typename VectorKeyGroup, std::size_t kCounts>
__attribute__((target("avx2"))) std::uint64_t KeyHits64Wide(const char* data,
                                                            const std::vector<VectorKeyGroup> (&groups)[kCounts]) {
  static_assert(kCounts == 5);
  __m256i low = _mm256_setzero_si256();
  __m256i high = _mm256_setzero_si256();
  OrKeyHits64<0>(data, groups[0], low, high);
  OrKeyHits64<1>(data, groups[1], low, high);
  OrKeyHits64<2>(data, groups[2], low, high);
  OrKeyHits64<3>(data, groups[3], low, high);
  OrKeyHits64<4>(data, groups[4], low, high);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

}  // namespace
#endif

CCandidateScanner::CCandidateScanner(const CPatternFilter& filter, std::string_view text, Width width)
    : m_filter(filter), m_text(text) {
#if QUIPSTER_X86_VECTORS
  m_bWide = width == Width::kWidest && __builtin_cpu_supports("avx2");
#else
  (void)width;
  m_bWide = false;
#endif
}

bool CCandidateScanner::LoadBlock(std::size_t from) {
#if QUIPSTER_X86_VECTORS
  if (m_filter.m_bManyPrefixes) return LoadPairBlock(from);
  const std::size_t block = from - from % kBlock;
  const char* data = BlockBytes(block);
  m_nHits = m_filter.m_bByKeys ? KeyBlock(data) : PrefixBlock(data);
  // No pattern begins at the text's end or past it.
  const std::size_t left = m_text.size() - block;
  if (left < kBlock) m_nHits &= (std::uint64_t{1} << left) - 1;
  m_nBlock = block;
  return true;
#else
  return LoadPairBlock(from);
#endif
}

bool CCandidateScanner::LoadPairBlock(std::size_t from) {
  if (from + m_nBlockSize + CPrefixKeys::kReach > m_text.size()) return false;
  const char* data = m_text.data() + from;
  m_nHits = m_filter.m_keys ? KeyHits(data) : m_filter.PairHits(data, m_nBlockSize);
  m_nBlock = from;
  return true;
}

std::uint64_t CCandidateScanner::KeyHits(const char* data) {
  const CPrefixKeys& keys = *m_filter.m_keys;
  const std::uint64_t first = keys.Hits(data, m_nBlockSize, m_bWide);
  if (!keys.HasSecondLook()) return first;
  if (m_nBlocksUnlooked > 0) {
    --m_nBlocksUnlooked;
    return first;
  }
  const std::uint64_t kept = keys.SecondLook(data, first);
  m_nLooked += static_cast<std::size_t>(std::popcount(first));
  m_nKept += static_cast<std::size_t>(std::popcount(kept));
  if (m_nLooked >= kSecondLookSample) {
    // A hit the second look rules out saves a draw and a walk, about three
    // times what the look costs: it pays while it rules out a third.
    if (3 * m_nKept > 2 * m_nLooked) m_nBlocksUnlooked = kBlocksWithoutSecondLook;
    m_nLooked = m_nKept = 0;
  }
  return kept;
}

const char* CCandidateScanner::BlockBytes(std::size_t block) {
  if (m_text.size() - block >= kBlockReach) return m_text.data() + block;
  const std::size_t left = m_text.size() - block;
  if (left > 0) std::memcpy(m_end, m_text.data() + block, left);  // an empty text may have no bytes at all
  std::memset(m_end + left, 0, sizeof m_end - left);
  return m_end;
}

#if QUIPSTER_X86_VECTORS
std::uint64_t CCandidateScanner::PrefixBlock(const char* data) const {
  constexpr std::size_t kPrefixLength = CPatternFilter::kPrefixLength;
  if (m_bWide) return Hits64<kPrefixLength>(data, m_filter.m_prefixes);
  std::uint64_t hits = 0;
  for (std::size_t quarter = 0; quarter < 4; ++quarter) {
    hits |= std::uint64_t{Hits16<kPrefixLength>(data + 16 * quarter, m_filter.m_prefixes)} << (16 * quarter);
  }
  return hits;
}

std::uint64_t CCandidateScanner::KeyBlock(const char* data) const {
  return m_bWide ? KeyHits64Wide(data, m_filter.m_keyGroups) : KeyHits64Narrow(data, m_filter.m_keyGroups);
}
#endif

std::size_t CCandidateScanner::NextAfterBlock(std::size_t from, std::size_t to) {
  if (m_filter.m_bEverywhere) return from;
  while (from < to) {
    if (from >= m_nBlock && from - m_nBlock < m_nBlockSize) {
      if (const std::uint64_t ahead = m_nHits >> (from - m_nBlock)) {
        return std::min(from + static_cast<std::size_t>(__builtin_ctzll(ahead)), to);
      }
      from = m_nBlock + m_nBlockSize;
      continue;
    }
    if (!LoadBlock(from)) return ScanOneByOne(from, to);
  }
  return to;
}

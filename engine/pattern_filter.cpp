#include "engine/pattern_filter.h"

#include <algorithm>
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
  if (!m_bEverywhere && !m_bManyPrefixes && patterns.size() <= kMostKeyedPatterns) ChooseKeys(patterns);
}

// Greedily: each round takes the key, of those not too common, that most
// of the patterns not yet covered hold, the least common of those; gives
// up, leaving the prefixes to do the work, when that takes more keys than
// kMostKeys or than there are prefixes to compare.
void CPatternFilter::ChooseKeys(const std::vector<std::string>& patterns) {
  std::vector<std::string> keys;
  std::vector<std::size_t> keyOf(patterns.size(), SIZE_MAX);
  for (std::size_t left = patterns.size(); left > 0;) {
    if (keys.size() == std::min(kMostKeys, m_nPrefixes - 1)) return;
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
  for (const std::string& key : keys) {
    // A key of one byte is that byte found twice.
    for (std::size_t j = 0; j < 2; ++j) {
      ByteToFind& byte = m_keyBytes.emplace_back();
      byte.offset = key.size() == 2 ? j : 0;
      std::fill(std::begin(byte.bytes), std::end(byte.bytes), static_cast<std::uint8_t>(key[byte.offset]));
    }
  }
  m_nKeys = keys.size();
  for (std::size_t p = 0; p < patterns.size(); ++p) AddKeyedPattern(patterns[p], keys[keyOf[p]], keyOf[p]);
}

// With its key, the pattern's least common bytes among its first
// kKeyWindow: one, and a second where the first is not rare.
void CPatternFilter::AddKeyedPattern(const std::string& pattern, const std::string& key, std::size_t keyIndex) {
  KeyedPattern keyed{};
  keyed.key = keyIndex;
  keyed.offset = KeyOffset(pattern, key, kKeyWindow);
  const auto commonness = [&](std::size_t i) { return Commonness(static_cast<unsigned char>(pattern[i])); };
  const auto taken = [&](std::size_t i) {
    return (i >= keyed.offset && i < keyed.offset + key.size()) ||
           std::any_of(keyed.others, keyed.others + keyed.nOthers, [&](std::size_t j) { return m_otherBytes[j].offset == i; });
  };
  while (keyed.nOthers < kMostOtherBytes) {
    std::size_t least = std::string::npos;
    for (std::size_t i = 0; i < std::min(pattern.size(), kKeyWindow); ++i) {
      if (!taken(i) && (least == std::string::npos || commonness(i) < commonness(least))) least = i;
    }
    if (least == std::string::npos) break;
    keyed.others[keyed.nOthers++] = AddByteToFind(static_cast<std::uint8_t>(pattern[least]), least);
    if (commonness(least) == 1) break;
  }
  const bool known = std::any_of(m_keyed.begin(), m_keyed.end(), [&](const KeyedPattern& other) {
    return other.key == keyed.key && other.offset == keyed.offset && other.nOthers == keyed.nOthers &&
           std::equal(other.others, other.others + other.nOthers, keyed.others);
  });
  if (!known) m_keyed.push_back(keyed);
}

std::size_t CPatternFilter::AddByteToFind(std::uint8_t byte, std::size_t offset) {
  for (std::size_t i = 0; i < m_otherBytes.size(); ++i) {
    if (m_otherBytes[i].offset == offset && m_otherBytes[i].bytes[0] == byte) return i;
  }
  ByteToFind& added = m_otherBytes.emplace_back();
  added.offset = offset;
  std::fill(std::begin(added.bytes), std::end(added.bytes), byte);
  return m_otherBytes.size() - 1;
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

// Bit i of hits[j]: the byte of bytes[j] stands at data + i + its offset,
// for i below 64. Reads data[0 .. 63 + the largest offset].
template <typename ByteToFind>
void ByteHitsNarrow(const char* data, const std::vector<ByteToFind>& bytes, std::uint64_t* hits) {
  for (std::size_t j = 0; j < bytes.size(); ++j) {
    const __m128i wanted = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[j].bytes));
    const char* at = data + bytes[j].offset;
    std::uint64_t found = 0;
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
      const __m128i match = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * quarter)), wanted);
      found |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(match))} << (16 * quarter);
    }
    hits[j] = found;
  }
}

template <typename ByteToFind>
__attribute__((target("avx2"))) void ByteHitsWide(const char* data, const std::vector<ByteToFind>& bytes,
                                                  std::uint64_t* hits) {
  for (std::size_t j = 0; j < bytes.size(); ++j) {
    const __m256i wanted = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes[j].bytes));
    const char* at = data + bytes[j].offset;
    const __m256i low = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), wanted);
    const __m256i high = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), wanted);
    hits[j] = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
              std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
  }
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
  m_nHits = m_filter.m_nKeys == 0 ? PrefixBlock(data) : KeyBlock(block, data);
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
  if (from + m_nBlockSize + 1 > m_text.size()) return false;
  m_nHits = m_filter.PairHits(m_text.data() + from, m_nBlockSize);
  m_nBlock = from;
  return true;
}

const char* CCandidateScanner::BlockBytes(std::size_t block) {
  if (m_text.size() - block >= kBlockReach) return m_text.data() + block;
  const std::size_t left = m_text.size() - block;
  std::memcpy(m_end, m_text.data() + block, left);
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

void CCandidateScanner::ByteHits(const char* data, const std::vector<CPatternFilter::ByteToFind>& bytes,
                                 std::uint64_t* hits) const {
  m_bWide ? ByteHitsWide(data, bytes, hits) : ByteHitsNarrow(data, bytes, hits);
}

std::uint64_t CCandidateScanner::KeyBlock(std::size_t block, const char* data) {
  const std::size_t keys = m_filter.m_nKeys;
  // The keys in this block, found with the block before, and in the next.
  std::uint64_t found[2 * CPatternFilter::kMostKeys];
  std::uint64_t here[CPatternFilter::kMostKeys];
  if (m_nKeysAhead != block) {
    ByteHits(data, m_filter.m_keyBytes, found);
    for (std::size_t k = 0; k < keys; ++k) m_keysAhead[k] = found[2 * k] & found[2 * k + 1];
  }
  std::copy(m_keysAhead, m_keysAhead + keys, here);
  ByteHits(data + kBlock, m_filter.m_keyBytes, found);
  for (std::size_t k = 0; k < keys; ++k) m_keysAhead[k] = found[2 * k] & found[2 * k + 1];
  m_nKeysAhead = block + kBlock;

  std::uint64_t others[kMostKeyedPatterns * CPatternFilter::kMostOtherBytes];
  ByteHits(data, m_filter.m_otherBytes, others);
  std::uint64_t candidates = 0;
  for (const CPatternFilter::KeyedPattern& pattern : m_filter.m_keyed) {
    // Bit i: the key stands at block + i + offset, in this block or the next.
    const std::uint64_t now = here[pattern.key];
    std::uint64_t starts = pattern.offset == 0 ? now : now >> pattern.offset | m_keysAhead[pattern.key] << (kBlock - pattern.offset);
    for (std::size_t j = 0; j < pattern.nOthers; ++j) starts &= others[pattern.others[j]];
    candidates |= starts;
  }
  return candidates;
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

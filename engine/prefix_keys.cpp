#include "engine/prefix_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUIPSTER_X86_VECTORS 1
#endif

namespace {

// At most one pattern in this many is shorter than a key.
constexpr std::size_t kShortPatternShare = 100;
constexpr std::size_t kShortestKey = 3;
// Bits per key: about one position in this many that holds none of the keys
// has its bit set. Up to the bits of a table that leaves room in the
// second-level cache for the rules.
constexpr std::size_t kBitsPerKey = 16;
constexpr std::size_t kFewestKeyBits = std::size_t{1} << 12;
constexpr std::size_t kMostKeyBits = std::size_t{1} << 21;
// From this many patterns on, so many keys pass positions where none of
// the patterns stands that a second look costs less than the walks it
// saves (CCandidateScanner leaves it out while it does not).
constexpr std::size_t kSecondLookFrom = 2000;

// The hash of a key: its first and second four bytes (little-endian, masked)
// each multiplied by an odd number, summed, and the top bits taken.
constexpr std::uint32_t kLowFactor = 0x9E3779B1u;
constexpr std::uint32_t kHighFactor = 0x85EBCA77u;

std::uint32_t LoadFour(const char* data) {
  std::uint32_t bytes;
  std::memcpy(&bytes, data, sizeof bytes);
  return bytes;
}

std::uint32_t MaskOfBytes(std::size_t count) {
  return count >= 4 ? ~std::uint32_t{0} : (std::uint32_t{1} << (8 * count)) - 1;
}

std::size_t PairAt(const char* data) {
  return std::size_t{static_cast<unsigned char>(data[0])} << 8 | static_cast<unsigned char>(data[1]);
}

void Add(std::uint64_t* bits, std::size_t index) { bits[index >> 6] |= std::uint64_t{1} << (index & 63); }

inline std::uint64_t Bit(const std::uint64_t* bits, std::size_t index) { return (bits[index >> 6] >> (index & 63)) & 1; }

// An empty bit set for the keys of `patterns` patterns: a power of two of
// bits, kBitsPerKey for each within bounds.
std::vector<std::uint64_t> EmptyKeySetFor(std::size_t patterns) {
  std::size_t bits = kFewestKeyBits;
  while (bits < patterns * kBitsPerKey && bits < kMostKeyBits) bits *= 2;
  return std::vector<std::uint64_t>(bits / 64);
}

// log2 of a key set's bits.
int KeyBitsOf(const std::vector<std::uint64_t>& set) { return std::countr_zero(64 * set.size()); }

}  // namespace

std::size_t CPrefixKeys::KeyLengthFor(const std::vector<CModeRule>& rules) {
  std::array<std::size_t, kLongestKey + 1> shorter{};  // shorter[n]: patterns of fewer than n bytes
  std::size_t patterns = 0;
  for (const CModeRule& rule : rules) {
    if (rule.GetTexts().empty()) continue;
    ++patterns;
    for (std::size_t n = rule.GetPattern().size() + 1; n <= kLongestKey; ++n) ++shorter[n];
  }
  std::size_t length = kShortestKey;
  while (length < kLongestKey && shorter[length + 1] * kShortPatternShare <= patterns) ++length;
  return length;
}

CPrefixKeys::CPrefixKeys(const std::vector<CModeRule>& rules) {
  std::size_t patterns = 0;
  for (const CModeRule& rule : rules) patterns += rule.GetTexts().empty() ? 0u : 1u;
  m_nKeyLength = KeyLengthFor(rules);
  m_nLowMask = MaskOfBytes(m_nKeyLength);
  m_nHighMask = m_nKeyLength > 4 ? MaskOfBytes(m_nKeyLength - 4) : 0;
  m_keys = EmptyKeySetFor(patterns);
  m_nKeyShift = 32 - KeyBitsOf(m_keys);
  for (const CModeRule& rule : rules) {
    const std::string& pattern = rule.GetPattern();
    if (rule.GetTexts().empty() || pattern.empty()) continue;
    const std::size_t first = static_cast<unsigned char>(pattern[0]);
    if (pattern.size() == 1) {
      for (std::size_t second = 0; second < 256; ++second) Add(m_shortPairs.data(), first << 8 | second);
      m_bShortPatterns = true;
      continue;
    }
    if (pattern.size() < m_nKeyLength) {
      Add(m_shortPairs.data(), PairAt(pattern.data()));
      m_bShortPatterns = true;
      continue;
    }
    char key[kReach] = {};
    std::memcpy(key, pattern.data(), m_nKeyLength);
    Add(m_keys.data(), KeyOf(key));
  }
  if (patterns >= kSecondLookFrom) AddLongKeys(rules, patterns);
}

void CPrefixKeys::AddLongKeys(const std::vector<CModeRule>& rules, std::size_t patterns) {
  m_nLongKeyLength = m_nKeyLength + m_nKeyLength / 2;
  m_longKeys = EmptyKeySetFor(patterns);
  m_nLongKeyShift = 64 - KeyBitsOf(m_longKeys);
  for (const CModeRule& rule : rules) {
    const std::string& pattern = rule.GetPattern();
    if (rule.GetTexts().empty() || pattern.size() < m_nKeyLength) continue;
    const std::size_t length = std::min(pattern.size(), m_nLongKeyLength);
    if (length < m_nLongKeyLength) m_nShorterLengths |= std::uint32_t{1} << length;
    char key[kReach] = {};
    std::memcpy(key, pattern.data(), length);
    Add(m_longKeys.data(), LongKeyOf(key, length));
  }
}

std::size_t CPrefixKeys::LongKeyOf(const char* data, std::size_t length) const {
  std::uint64_t low;
  std::uint64_t high;
  std::memcpy(&low, data, sizeof low);
  std::memcpy(&high, data + 8, sizeof high);
  const auto maskOf = [](std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
  };
  low &= maskOf(length);
  high &= length > 8 ? maskOf(length - 8) : 0;
  const std::uint64_t hash = low * 0x9E3779B97F4A7C15ull ^ high * 0xC2B2AE3D27D4EB4Full ^ length * 0x165667B19E3779F9ull;
  return static_cast<std::size_t>(hash >> m_nLongKeyShift);
}

// The hits that pass the second look: a short pattern's pair, a whole
// pattern shorter than a long key, or a long key.
std::uint64_t CPrefixKeys::SecondLook(const char* data, std::uint64_t hits) const {
  // Every look at every hit, without a branch on what an earlier one
  // found: the looks go to memory side by side rather than each after the
  // other, and no branch guesses wrong.
  std::uint64_t kept = 0;
  for (; hits != 0; hits &= hits - 1) {
    const std::size_t i = static_cast<std::size_t>(std::countr_zero(hits));
    const char* at = data + i;
    std::uint64_t passes = Bit(m_longKeys.data(), LongKeyOf(at, m_nLongKeyLength));
    if (m_bShortPatterns) passes |= Bit(m_shortPairs.data(), PairAt(at));
    for (std::uint32_t lengths = m_nShorterLengths; lengths != 0; lengths &= lengths - 1) {
      passes |= Bit(m_longKeys.data(), LongKeyOf(at, static_cast<std::size_t>(std::countr_zero(lengths))));
    }
    kept |= passes << i;
  }
  return kept;
}

std::uint32_t CPrefixKeys::KeyOf(const char* data) const {
  const std::uint32_t low = LoadFour(data) & m_nLowMask;
  const std::uint32_t high = LoadFour(data + 4) & m_nHighMask;
  return (low * kLowFactor + high * kHighFactor) >> m_nKeyShift;
}

#if QUIPSTER_X86_VECTORS
namespace {

// Lane j of the result: four bytes of `bytes` from j + offset on; the lanes
// of the high half read the bytes from 4 on.
__attribute__((target("avx2"))) inline __m256i FourBytesFrom(__m256i bytes, int offset) {
  const __m256i order = _mm256_add_epi8(
      _mm256_setr_epi8(0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6, 4, 5, 6, 7, 5, 6, 7, 8, 6, 7, 8, 9, 7, 8, 9, 10),
      _mm256_set1_epi8(static_cast<char>(offset)));
  return _mm256_shuffle_epi8(bytes, order);
}

// Bits of 32-bit words of a bit set, one per lane: bit i of the set is bit
// i % 32 of word i / 32, as the set's 64-bit words lie in memory.
__attribute__((target("avx2"))) inline __m256i GatherBits(const std::uint64_t* set, __m256i index) {
  const __m256i word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(set), _mm256_srli_epi32(index, 5), 4);
  return _mm256_srlv_epi32(word, _mm256_and_si256(index, _mm256_set1_epi32(31)));
}

// The same as the scalar path for 64 positions, eight at a time: the bytes
// of eight positions shuffled out of sixteen loaded once, the keys hashed in
// the lanes, their bits gathered (the scalar path's one look-up per position
// costs several times as much).
__attribute__((target("avx2"))) std::uint64_t Hits64(const char* data, const std::uint64_t* keys,
                                                     std::uint32_t lowMask, std::uint32_t highMask, int shift,
                                                     const std::uint64_t* shortPairs) {
  // Lane j: the pair at j, as PairAt reads it.
  const __m256i pairOrder = _mm256_setr_epi8(1, 0, -1, -1, 2, 1, -1, -1, 3, 2, -1, -1, 4, 3, -1, -1, 5, 4, -1, -1, 6,
                                             5, -1, -1, 7, 6, -1, -1, 8, 7, -1, -1);
  const __m256i low = _mm256_set1_epi32(static_cast<int>(lowMask));
  const __m256i high = _mm256_set1_epi32(static_cast<int>(highMask));
  const __m256i lowFactor = _mm256_set1_epi32(static_cast<int>(kLowFactor));
  const __m256i highFactor = _mm256_set1_epi32(static_cast<int>(kHighFactor));
  const __m128i shiftCount = _mm_cvtsi32_si128(shift);
  std::uint64_t hits = 0;
  for (int i = 0; i < 64; i += 8) {
    const __m256i bytes = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
    const __m256i lowBytes = _mm256_and_si256(FourBytesFrom(bytes, 0), low);
    const __m256i highBytes = _mm256_and_si256(FourBytesFrom(bytes, 4), high);
    const __m256i key = _mm256_srl_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(lowBytes, lowFactor), _mm256_mullo_epi32(highBytes, highFactor)),
        shiftCount);
    __m256i pass = GatherBits(keys, key);
    if (shortPairs != nullptr) pass = _mm256_or_si256(pass, GatherBits(shortPairs, _mm256_shuffle_epi8(bytes, pairOrder)));
    const int lanes = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(pass, 31)));
    hits |= static_cast<std::uint64_t>(static_cast<unsigned>(lanes)) << i;
  }
  return hits;
}

}  // namespace
#endif

std::uint64_t CPrefixKeys::Hits(const char* data, std::size_t count, bool wide) const {
  std::uint64_t hits = 0;
#if QUIPSTER_X86_VECTORS
  if (wide && count == 64) {
    hits = Hits64(data, m_keys.data(), m_nLowMask, m_nHighMask, m_nKeyShift,
                  m_bShortPatterns ? m_shortPairs.data() : nullptr);
  } else
#endif
  {
    (void)wide;
    for (std::size_t i = 0; i < count; ++i) hits |= Bit(m_keys.data(), KeyOf(data + i)) << i;
    if (m_bShortPatterns) {
      for (std::size_t i = 0; i < count; ++i) hits |= Bit(m_shortPairs.data(), PairAt(data + i)) << i;
    }
  }
  return hits;
}

#include "engine/pattern_filter.h"

#include <algorithm>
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

}  // namespace

CPatternFilter::CPatternFilter(const std::vector<CModeRule>& rules) {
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
  }
  if (m_bManyPrefixes) m_keys = std::make_unique<const CPrefixKeys>(rules);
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
  m_nBlockSize = m_bWide ? 64 : 16;
}

bool CCandidateScanner::LoadBlock(std::size_t from) {
#if QUIPSTER_X86_VECTORS
  constexpr std::size_t kPrefixLength = CPatternFilter::kPrefixLength;
  constexpr std::size_t kWindow = CPatternFilter::kWindow;
  if (m_filter.m_bManyPrefixes) return LoadPairBlock(from);
  if (from + m_nBlockSize + kWindow - 1 > m_text.size()) return false;
  const char* data = m_text.data() + from;
  m_nHits = m_bWide ? Hits64<kPrefixLength>(data, m_filter.m_prefixes) : Hits16<kPrefixLength>(data, m_filter.m_prefixes);
  m_nBlock = from;
  return true;
#else
  return LoadPairBlock(from);
#endif
}

bool CCandidateScanner::LoadPairBlock(std::size_t from) {
  if (from + m_nBlockSize + CPrefixKeys::kReach > m_text.size()) return false;
  const char* data = m_text.data() + from;
  m_nHits = m_filter.m_keys ? m_filter.m_keys->Hits(data, m_nBlockSize, m_bWide) : m_filter.PairHits(data, m_nBlockSize);
  m_nBlock = from;
  return true;
}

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

#include "engine/pattern_filter.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUIPSTER_X86_VECTORS 1
#endif

namespace {

// Above this many distinct prefixes, comparing them all costs more than one
// table look-up per position.
constexpr std::size_t kMostPrefixesToCompare = 12;

}  // namespace

CPatternFilter::CPatternFilter(const CMode& mode) {
  for (const CModeRule& rule : mode.GetRules()) {
    if (rule.GetTexts().empty()) continue;  // never applies
    const std::string& pattern = rule.GetPattern();
    if (pattern.empty()) {
      m_bEverywhere = true;
      continue;
    }
    if (pattern.size() == 1) {
      const unsigned char first = static_cast<unsigned char>(pattern[0]);
      m_singles.set(first);
      for (int second = 0; second < 256; ++second) m_pairs.set(first << 8 | second);
    } else {
      m_pairs.set(PairIndex(pattern[0], pattern[1]));
    }
    VectorPrefix prefix{};
    const std::size_t length = std::min(pattern.size(), kPrefixLength);
    for (std::size_t j = 0; j < length; ++j) {
      std::fill(std::begin(prefix.bytes[j]), std::end(prefix.bytes[j]), static_cast<std::uint8_t>(pattern[j]));
    }
    std::vector<VectorPrefix>& sameLength = m_prefixes[length - 1];
    const bool known = std::any_of(sameLength.begin(), sameLength.end(), [&](const VectorPrefix& other) {
      return std::equal(&other.bytes[0][0], &other.bytes[0][0] + sizeof other.bytes, &prefix.bytes[0][0]);
    });
    if (!known) {
      sameLength.push_back(prefix);
      ++m_nPrefixes;
    }
  }
}

std::size_t CCandidateScanner::ScanOneByOne(std::size_t from, std::size_t to) const {
  for (std::size_t p = from; p < to; ++p) {
    if (m_filter.MayApplyAt(m_text.substr(p))) return p;
  }
  return to;
}

#if QUIPSTER_X86_VECTORS
namespace {

// Bits i of the results below: one of the prefixes stands at data + i. The
// positions' bytes are loaded as bytes[j], holding each position's byte j;
// a prefix of length L compares L of them, a number fixed at compile time.

template <std::size_t kLength, typename VectorPrefix>
__m128i OrHits16(const __m128i* bytes, const std::vector<VectorPrefix>& prefixes, __m128i hits) {
  for (const VectorPrefix& prefix : prefixes) {
    __m128i match = _mm_cmpeq_epi8(bytes[0], _mm_load_si128(reinterpret_cast<const __m128i*>(prefix.bytes[0])));
    for (std::size_t j = 1; j < kLength; ++j) {
      match = _mm_and_si128(match,
                            _mm_cmpeq_epi8(bytes[j], _mm_load_si128(reinterpret_cast<const __m128i*>(prefix.bytes[j]))));
    }
    hits = _mm_or_si128(hits, match);
  }
  return hits;
}

// For i below 16. Reads data[0 .. 16 + kPrefixLength - 2].
template <std::size_t kPrefixLength, typename VectorPrefix>
std::uint32_t Hits16(const char* data, const std::vector<VectorPrefix> (&prefixes)[kPrefixLength]) {
  static_assert(kPrefixLength == 4);
  __m128i bytes[kPrefixLength];
  for (std::size_t j = 0; j < kPrefixLength; ++j) {
    bytes[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
  }
  __m128i hits = _mm_setzero_si128();
  hits = OrHits16<1>(bytes, prefixes[0], hits);
  hits = OrHits16<2>(bytes, prefixes[1], hits);
  hits = OrHits16<3>(bytes, prefixes[2], hits);
  hits = OrHits16<4>(bytes, prefixes[3], hits);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
}

// The same for 32 positions, on processors with 256-bit vectors.
template <std::size_t kLength, typename VectorPrefix>
__attribute__((target("avx2"), always_inline)) inline __m256i OrHits32(const __m256i* bytes,
                                                                       const std::vector<VectorPrefix>& prefixes,
                                                                       __m256i hits) {
  for (const VectorPrefix& prefix : prefixes) {
    __m256i match = _mm256_cmpeq_epi8(bytes[0], _mm256_load_si256(reinterpret_cast<const __m256i*>(prefix.bytes[0])));
    for (std::size_t j = 1; j < kLength; ++j) {
      match = _mm256_and_si256(
          match, _mm256_cmpeq_epi8(bytes[j], _mm256_load_si256(reinterpret_cast<const __m256i*>(prefix.bytes[j]))));
    }
    hits = _mm256_or_si256(hits, match);
  }
  return hits;
}

// For i below 32. Reads data[0 .. 32 + kPrefixLength - 2].
template <std::size_t kPrefixLength, typename VectorPrefix>
__attribute__((target("avx2"))) std::uint32_t Hits32(const char* data,
                                                     const std::vector<VectorPrefix> (&prefixes)[kPrefixLength]) {
  static_assert(kPrefixLength == 4);
  __m256i bytes[kPrefixLength];
  for (std::size_t j = 0; j < kPrefixLength; ++j) {
    bytes[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + j));
  }
  __m256i hits = _mm256_setzero_si256();
  hits = OrHits32<1>(bytes, prefixes[0], hits);
  hits = OrHits32<2>(bytes, prefixes[1], hits);
  hits = OrHits32<3>(bytes, prefixes[2], hits);
  hits = OrHits32<4>(bytes, prefixes[3], hits);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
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
  m_nBlockSize = m_bWide ? 32 : 16;
}

bool CCandidateScanner::LoadBlock(std::size_t from) {
#if QUIPSTER_X86_VECTORS
  constexpr std::size_t kPrefixLength = CPatternFilter::kPrefixLength;
  if (m_filter.m_nPrefixes > kMostPrefixesToCompare) return false;
  if (from + m_nBlockSize + kPrefixLength - 1 > m_text.size()) return false;
  const char* data = m_text.data() + from;
  m_nHits = m_bWide ? Hits32<kPrefixLength>(data, m_filter.m_prefixes) : Hits16<kPrefixLength>(data, m_filter.m_prefixes);
  m_nBlock = from;
  return true;
#else
  (void)from;
  return false;
#endif
}

std::size_t CCandidateScanner::NextAfterBlock(std::size_t from, std::size_t to) {
  if (m_filter.m_bEverywhere) return from;
  while (from < to) {
    if (from >= m_nBlock && from - m_nBlock < m_nBlockSize) {
      if (const std::uint32_t ahead = m_nHits >> (from - m_nBlock)) {
        return std::min(from + static_cast<std::size_t>(__builtin_ctz(ahead)), to);
      }
      from = m_nBlock + m_nBlockSize;
      continue;
    }
    if (!LoadBlock(from)) return ScanOneByOne(from, to);
  }
  return to;
}

#include "engine/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUIPSTER_X86_VECTORS 1
#endif

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The check one character at a time, for processors without 256-bit vectors
// and for what is left over behind the last whole block.
CUtf8Scan ScanOneByOne(std::string_view text, CUtf8Scan scan) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    scan.anyHighByte = true;
    char32_t ignored;
    const std::size_t length = DecodeUtf8Character(text.substr(i), ignored);
    if (length == 0) {
      scan.valid = false;
      return scan;
    }
    i += length;
  }
  return scan;
}

#if QUIPSTER_X86_VECTORS
// 32 bytes at a time, by the classification of byte pairs into error kinds
// through three 16-entry tables (Keiser and Lemire, "Validating UTF-8 in less
// than one instruction per byte", 2021). For each byte, the table of the high
// nibble of the byte before it, of that byte's low nibble and of its own high
// nibble give the errors each allows; their AND is nonzero only where the
// pair is wrong, except that two continuation bytes in a row are right
// exactly where the byte two or three back leads a sequence that long.
namespace kind {
constexpr std::uint8_t kTooShort = 1 << 0;   // a lead byte not followed by a continuation
constexpr std::uint8_t kTooLong = 1 << 1;    // ASCII followed by a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // F4 90..BF, F5..FF
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0, C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;  // F5..FF 80..8F
constexpr std::uint8_t kOverlong4 = 1 << 6;     // F0 80..8F
constexpr std::uint8_t kTwoContinuations = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoContinuations;
}  // namespace kind

using namespace kind;

// Indexed by the high nibble of the first byte of a pair.
constexpr std::uint8_t kFirstHigh[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // ASCII
    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,      // continuation
    kTooShort | kOverlong2,                                                          // C0..CF
    kTooShort,                                                                       // D0..DF
    kTooShort | kOverlong3 | kSurrogate,                                             // E0..EF
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,                              // F0..FF
};
// Indexed by the low nibble of the first byte.
constexpr std::uint8_t kFirstLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // x0
    kCarry | kOverlong2,                            // x1
    kCarry,
    kCarry,
    kCarry | kTooLarge,  // x4
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,  // xD
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
};
// Indexed by the high nibble of the second byte.
constexpr std::uint8_t kSecondHigh[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,  // ASCII
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,     // 80..8F
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,                      // 90..9F
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,                      // A0..AF
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,                      // B0..BF
    kTooShort, kTooShort, kTooShort, kTooShort,                                              // leads
};

class CVectorScanner {
 public:
  __attribute__((target("avx2"))) CVectorScanner()
      : m_firstHigh(Broadcast(kFirstHigh)), m_firstLow(Broadcast(kFirstLow)), m_secondHigh(Broadcast(kSecondHigh)) {}

  // Takes the next 32 bytes.
  __attribute__((target("avx2"), always_inline)) inline void Add(const char* data) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    if (_mm256_movemask_epi8(block) == 0) {
      // All ASCII: only a sequence left open by the block before is wrong.
      m_errors = _mm256_or_si256(m_errors, m_unfinished);
    } else {
      m_high = _mm256_or_si256(m_high, block);
      m_errors = _mm256_or_si256(m_errors, PairErrors(block));
      // A lead byte in the last three places waits for the next block.
      m_unfinished = _mm256_subs_epu8(block, kLastPlacesMaximum());
    }
    m_previous = block;
  }

  // The state at the end of the text.
  __attribute__((target("avx2"))) bool Valid() const {
    const __m256i errors = _mm256_or_si256(m_errors, m_unfinished);
    return _mm256_testz_si256(errors, errors) != 0;
  }
  __attribute__((target("avx2"))) bool AnyErrorYet() const { return _mm256_testz_si256(m_errors, m_errors) == 0; }
  __attribute__((target("avx2"))) bool AnyHighByte() const { return _mm256_movemask_epi8(m_high) != 0; }

 private:
  __attribute__((target("avx2"))) static __m256i Broadcast(const std::uint8_t (&table)[16]) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
  }
  __attribute__((target("avx2"), always_inline)) static inline __m256i kLastPlacesMaximum() {
    // Every byte may be anything but in the last three places: there no
    // lead of a four-byte, three-byte or two-byte sequence may stand.
    return _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                            -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1),
                            static_cast<char>(0xC0 - 1));
  }
  // The block moved on by `n` bytes, with the last bytes of the block before
  // in front: byte i is the byte n places before byte i of the block.
  template <int n>
  __attribute__((target("avx2"), always_inline)) inline __m256i Before(__m256i block) const {
    return _mm256_alignr_epi8(block, _mm256_permute2x128_si256(m_previous, block, 0x21), 16 - n);
  }
  __attribute__((target("avx2"), always_inline)) inline __m256i PairErrors(__m256i block) const {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i before1 = Before<1>(block);
    const __m256i firstHigh = _mm256_shuffle_epi8(m_firstHigh, _mm256_and_si256(_mm256_srli_epi16(before1, 4), nibble));
    const __m256i firstLow = _mm256_shuffle_epi8(m_firstLow, _mm256_and_si256(before1, nibble));
    const __m256i secondHigh = _mm256_shuffle_epi8(m_secondHigh, _mm256_and_si256(_mm256_srli_epi16(block, 4), nibble));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(firstHigh, firstLow), secondHigh);
    // Bit 7 where the byte two back leads three or four bytes, or the byte
    // three back leads four: there two continuations in a row are right.
    const __m256i third = _mm256_subs_epu8(Before<2>(block), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(Before<3>(block), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i expected = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    return _mm256_xor_si256(expected, special);
  }

  __m256i m_firstHigh;
  __m256i m_firstLow;
  __m256i m_secondHigh;
  __m256i m_previous = _mm256_setzero_si256();
  __m256i m_errors = _mm256_setzero_si256();
  __m256i m_unfinished = _mm256_setzero_si256();
  __m256i m_high = _mm256_setzero_si256();
};

__attribute__((target("avx2"))) CUtf8Scan ScanWithVectors(std::string_view text) {
  constexpr std::size_t kBlock = 32;
  // How many blocks go by between looks at whether an error was seen: often
  // enough that a text that is not UTF-8 stops early, rarely enough to cost
  // nothing.
  constexpr std::size_t kBlocksPerLook = 16;
  CVectorScanner scanner;
  std::size_t at = 0;
  while (text.size() - at >= kBlock * kBlocksPerLook) {
    for (std::size_t i = 0; i < kBlocksPerLook; ++i, at += kBlock) scanner.Add(text.data() + at);
    if (scanner.AnyErrorYet()) return {false, true};
  }
  for (; text.size() - at >= kBlock; at += kBlock) scanner.Add(text.data() + at);
  if (at < text.size()) {
    // The rest, padded with ASCII: a sequence it leaves open shows as one.
    char last[kBlock] = {};
    std::memcpy(last, text.data() + at, text.size() - at);
    scanner.Add(last);
  }
  return {scanner.Valid(), scanner.AnyHighByte()};
}
#endif

}  // namespace

CUtf8Scan ScanUtf8(std::string_view text) {
#if QUIPSTER_X86_VECTORS
  static const bool kHasAvx2 = __builtin_cpu_supports("avx2");
  if (kHasAvx2) return ScanWithVectors(text);
#endif
  return ScanOneByOne(text, CUtf8Scan{});
}

std::size_t DecodeUtf8Character(std::string_view bytes, char32_t& character) {
  if (bytes.empty()) return 0;
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) {
    character = lead;
    return 1;
  }
  std::size_t length;
  char32_t value;
  char32_t least;  // the smallest value of this length: anything below is overlong
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (!IsContinuation(byte)) return 0;
    value = value << 6 | (byte & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  character = value;
  return length;
}

bool AppendUtf8(char32_t character, std::string& bytes) {
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return false;
  if (character < 0x80) {
    bytes += static_cast<char>(character);
  } else if (character < 0x800) {
    bytes += static_cast<char>(0xC0 | character >> 6);
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    bytes += static_cast<char>(0xE0 | character >> 12);
    bytes += static_cast<char>(0x80 | (character >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | character >> 18);
    bytes += static_cast<char>(0x80 | (character >> 12 & 0x3F));
    bytes += static_cast<char>(0x80 | (character >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  }
  return true;
}

#include "engine/cp932.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUIPSTER_X86_VECTORS 1
#endif

namespace {

struct Cp932Form {
  char16_t character;
  std::uint16_t bytes;  // one byte, or the lead byte * 256 + the second byte
};

// The two ranges of lead bytes, 0x81-0x9F and 0xE0-0xFC: 31 + 29 leads.
constexpr std::size_t Cp932LeadIndex(unsigned char lead) {
  return lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31u;
}

#include "cp932_tables.inc"

}  // namespace

char16_t Cp932PairCharacter(unsigned char lead, unsigned char second) {
  return kCp932Pairs[Cp932LeadIndex(lead) * 256 + second];
}

namespace {

// What the check needs to know of each byte, in one look: 0 for ASCII or a
// half-width katakana, 1 for a byte that is no character alone, and for a
// lead byte 2 plus its index (Cp932LeadIndex).
using CByteKinds = std::array<std::uint8_t, 256>;
constexpr std::uint8_t kSingle = 0;
constexpr std::uint8_t kNoCharacter = 1;
constexpr std::uint8_t kFirstLead = 2;

constexpr CByteKinds MakeByteKinds() {
  CByteKinds kinds{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (IsCp932LeadByte(b)) {
      kinds[byte] = static_cast<std::uint8_t>(kFirstLead + Cp932LeadIndex(b));
    } else {
      kinds[byte] = Cp932SingleCharacter(b) == u'\uFFFD' ? kNoCharacter : kSingle;
    }
  }
  return kinds;
}
constexpr CByteKinds kByteKinds = MakeByteKinds();

// One bit for each lead byte and second byte: whether the pair stands for a
// character. 1920 bytes, where the table of characters takes 30 KiB.
using CPairBits = std::array<std::uint64_t, 60 * 256 / 64>;

const CPairBits& PairBits() {
  static const CPairBits bits = [] {
    CPairBits made{};
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned second = 0; second <= 0xFF; ++second) {
        if (Cp932PairCharacter(static_cast<unsigned char>(lead), static_cast<unsigned char>(second)) == u'\uFFFD') {
          continue;
        }
        const std::size_t index = Cp932LeadIndex(static_cast<unsigned char>(lead)) * 256 + second;
        made[index / 64] |= std::uint64_t{1} << (index % 64);
      }
    }
    return made;
  }();
  return bits;
}

}  // namespace

namespace {

// Whether a lead byte of kind `leadKind` (kByteKinds) and `second` stand for
// a character.
bool PairBitHolds(const CPairBits& pairs, std::uint8_t leadKind, unsigned char second) {
  const std::size_t index = (leadKind - kFirstLead) * std::size_t{256} + second;
  return (pairs[index / 64] >> (index % 64) & 1) != 0;
}

// The check from `at` on, `at` at the start of a character.
bool IsCp932Span(const unsigned char* at, const unsigned char* const end) {
  const CPairBits& pairs = PairBits();
  while (at < end) {
    const std::uint8_t kind = kByteKinds[*at];
    if (kind >= kFirstLead) {
      if (end - at < 2 || !PairBitHolds(pairs, kind, at[1])) return false;
      at += 2;
      continue;
    }
    if (kind == kNoCharacter) return false;
    if (*at++ >= 0x80) continue;
    // Past a run of ASCII eight bytes at a time.
    for (std::uint64_t eight; end - at >= 8; at += 8) {
      std::memcpy(&eight, at, 8);
      if ((eight & 0x8080808080808080u) != 0) break;
    }
  }
  return true;
}

// For the interleaved check, a row of 256 entries for each kind of first
// byte, one for each byte after it: 1 where the two begin a text that reads
// on. Row 0 is for the characters of one byte (any byte may follow), rows
// 1 to 60 for the lead bytes (the pairs that stand for a character), row 61
// for the bytes that are no character (none).
constexpr std::size_t kLoneRow = 61;
using CStepRows = std::array<std::uint8_t, 62 * 256>;

const CStepRows& StepRows() {
  static const CStepRows rows = [] {
    CStepRows made{};
    const CPairBits& pairs = PairBits();
    for (std::size_t second = 0; second < 256; ++second) made[second] = 1;
    for (std::size_t index = 0; index < 60 * 256; ++index) {
      made[256 + index] = static_cast<std::uint8_t>(pairs[index / 64] >> (index % 64) & 1);
    }
    return made;
  }();
  return rows;
}

// Per first byte: its row's offset in StepRows, plus 1 for a lead byte,
// whose character takes the byte after it too.
constexpr std::array<std::uint16_t, 256> kSteps = [] {
  std::array<std::uint16_t, 256> steps{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::uint8_t kind = kByteKinds[byte];
    const std::size_t row = kind >= kFirstLead ? 1u + (kind - kFirstLead) : kind == kNoCharacter ? kLoneRow : 0u;
    steps[byte] = static_cast<std::uint16_t>(row * 256 + (kind >= kFirstLead ? 1u : 0u));
  }
  return steps;
}();

// Where a character surely begins at or after `from`: past the next line
// feed, as no byte below 0x40 is ever the second byte of a pair.
const unsigned char* CharacterStartFrom(const unsigned char* from, const unsigned char* end) {
  const void* feed = std::memchr(from, '\n', static_cast<std::size_t>(end - from));
  return feed != nullptr ? static_cast<const unsigned char*>(feed) + 1 : end;
}

}  // namespace

bool IsCp932TextPortably(std::string_view text) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  constexpr std::size_t kLanes = 8;
  if (text.size() < (std::size_t{64} << 10)) return IsCp932Span(begin, end);
  // Which bytes begin characters is known only by stepping through them,
  // each step waiting for the look-ups before it. Over a long text, eight
  // cursors that start at line starts step side by side, two look-ups and
  // no branch a character, so that their look-ups overlap: about three
  // times as fast as one cursor.
  const unsigned char* at[kLanes];
  const unsigned char* stop[kLanes];
  const unsigned char* start = begin;
  for (std::size_t i = 0; i < kLanes; ++i) {
    at[i] = start;
    stop[i] = i + 1 == kLanes ? end : CharacterStartFrom(std::max(start, begin + text.size() * (i + 1) / kLanes), end);
    start = stop[i];
  }
  const CStepRows& rows = StepRows();
  unsigned reads = 1;
  for (;;) {
    // A step reads the byte after its own and moves on by two at most, so
    // every lane can take this many without looking at its end.
    std::ptrdiff_t steps = PTRDIFF_MAX;
    for (std::size_t i = 0; i < kLanes; ++i) steps = std::min(steps, (stop[i] - at[i] - 1) / 2);
    if (steps < 64) break;
    for (std::ptrdiff_t step = 0; step < steps; ++step) {
      for (std::size_t i = 0; i < kLanes; ++i) {
        const unsigned first = kSteps[at[i][0]];
        reads &= rows[(first & ~1u) + at[i][1]];
        at[i] += 1 + (first & 1u);
      }
    }
    if (reads == 0) return false;
  }
  if (reads == 0) return false;
  for (std::size_t i = 0; i < kLanes; ++i) {
    if (!IsCp932Span(at[i], stop[i])) return false;
  }
  return true;
}

#if QUIPSTER_X86_VECTORS
namespace {

// The tables of the vector check, 16 entries each, looked up by one nibble
// of a byte (as an SSSE3 shuffle does); an entry holds one bit for each of
// several sets of bytes, each set the bytes whose high nibble and low nibble
// both have its bit. A set is written as the nibbles each table admits, and
// each has a bit of its own: two sets that shared one would admit their
// high nibbles with each other's low ones.
struct CNibbleSet {
  std::uint16_t high;  // bit n: high nibble n
  std::uint16_t low;
};

constexpr std::uint16_t Nibbles(unsigned first, unsigned last) {
  return static_cast<std::uint16_t>(((1u << (last + 1)) - 1) & ~((1u << first) - 1));
}
constexpr std::uint16_t Nibble(unsigned nibble) { return Nibbles(nibble, nibble); }
constexpr std::uint16_t kAnyNibble = Nibbles(0, 15);

struct CNibbleTables {
  std::array<std::uint8_t, 16> high{};
  std::array<std::uint8_t, 16> low{};

  constexpr void Add(CNibbleSet set, std::uint8_t bit) {
    for (unsigned n = 0; n < 16; ++n) {
      if ((set.high >> n & 1) != 0) high[n] |= bit;
      if ((set.low >> n & 1) != 0) low[n] |= bit;
    }
  }
  constexpr std::uint8_t Of(unsigned char byte) const { return high[byte >> 4] & low[byte & 15]; }
};

// What the vector check asks of a byte on its own. It takes every byte that
// is no character alone for a lead byte as well (0x80, 0xA0, 0xFD-0xFF):
// where one begins a character the text is wrong whatever follows, and the
// pair it seems to lead is looked up and found to stand for none; where one
// is a second byte, it is taken for one all the same. That makes the bytes
// that may lead two sets, in the two top bits, which a shift and the sign
// bits tell at once.
constexpr std::uint8_t kMayLead = 0x80;       // 0x80-0x9F and 0xE0-0xFF
constexpr std::uint8_t kMayLeadToo = 0x40;    // 0xA0
constexpr std::uint8_t kNoSecondSets = 0x30;  // 0x7F, 0xFD-0xFF: rare, and never after a lead

constexpr CNibbleTables kByteClasses = [] {
  CNibbleTables tables;
  tables.Add({Nibbles(8, 9) | Nibbles(14, 15), kAnyNibble}, kMayLead);
  tables.Add({Nibble(10), Nibble(0)}, kMayLeadToo);
  tables.Add({Nibble(7), Nibble(15)}, 0x20);
  tables.Add({Nibble(15), Nibbles(13, 15)}, 0x10);
  return tables;
}();

constexpr bool IsRareNonSecond(unsigned byte) { return byte == 0x7F || byte >= 0xFD; }

constexpr bool ByteClassesAgreeWithTheBytes() {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    const std::uint8_t sets = kByteClasses.Of(b);
    const bool mayLead = (sets & (kMayLead | kMayLeadToo)) != 0;
    const bool noCharacterAlone = !IsCp932LeadByte(b) && kByteKinds[byte] == kNoCharacter;
    if (mayLead != (IsCp932LeadByte(b) || noCharacterAlone)) return false;
    if (((sets & kNoSecondSets) != 0) != IsRareNonSecond(byte)) return false;
  }
  return true;
}
static_assert(ByteClassesAgreeWithTheBytes());

// The pairs the vector check passes without the pair table: rectangles of
// lead bytes by second bytes, as nibble sets of each, which hold the kana,
// the common punctuation and most kanji. Their second bytes include 0x7F
// and 0xFD-0xFF, which no pair has, only because a set of nibbles cannot
// leave them out; where one of those comes, the 64 bytes around it are
// looked up pair by pair.
struct CPairRectangle {
  CNibbleSet leads;
  CNibbleSet seconds;
};
constexpr std::uint16_t kSecondHigh = Nibbles(4, 15);
constexpr CPairRectangle kCommonPairs[8] = {
    {{Nibbles(8, 9), Nibbles(9, 15)}, {kSecondHigh, kAnyNibble}},          // kanji, 0x89-0x8F and 0x99-0x9F
    {{Nibble(9) | Nibble(14), Nibbles(0, 7)}, {kSecondHigh, kAnyNibble}},  // kanji, 0x90-0x97 and 0xE0-0xE7
    {{Nibbles(8, 9), Nibble(8)}, {Nibbles(10, 15), kAnyNibble}},           // kanji, 0x88A0- and 0x98A0-
    {{Nibble(8), Nibble(1)}, {Nibbles(4, 9), kAnyNibble}},                 // punctuation, 0x8140-0x819F
    {{Nibble(8), Nibble(2)}, {Nibbles(10, 14), kAnyNibble}},               // hiragana, 0x82A0-0x82EF
    {{Nibble(8), Nibble(2)}, {Nibble(15), Nibbles(0, 1)}},                 // hiragana, 0x82F0-0x82F1
    {{Nibble(8), Nibble(3)}, {Nibbles(4, 8), kAnyNibble}},                 // katakana, 0x8340-0x838F
    {{Nibble(8), Nibble(3)}, {Nibble(9), Nibbles(0, 6)}},                  // katakana, 0x8390-0x8396
};

struct CPairTables {
  CNibbleTables leads;
  CNibbleTables seconds;
};

// Whether a byte that may lead (kMayLead) and the byte after it make a
// character: never for a byte that is no character alone.
bool MakeACharacter(const CPairBits& pairs, unsigned char first, unsigned char second) {
  const std::uint8_t kind = kByteKinds[first];
  return kind >= kFirstLead && PairBitHolds(pairs, kind, second);
}

// The rectangles as tables, less any that holds a pair with no character
// in the C library's table the build took: the vector check then looks
// those pairs up instead.
const CPairTables& CommonPairTables() {
  static const CPairTables tables = [] {
    CPairTables made;
    for (std::size_t i = 0; i < std::size(kCommonPairs); ++i) {
      made.leads.Add(kCommonPairs[i].leads, static_cast<std::uint8_t>(1u << i));
      made.seconds.Add(kCommonPairs[i].seconds, static_cast<std::uint8_t>(1u << i));
    }
    const CPairBits& pairs = PairBits();
    std::uint8_t wrong = 0;
    for (unsigned first = 0; first < 256; ++first) {
      const auto f = static_cast<unsigned char>(first);
      if (made.leads.Of(f) == 0) continue;
      for (unsigned second = 0; second < 256; ++second) {
        const auto s = static_cast<unsigned char>(second);
        const std::uint8_t sets = made.leads.Of(f) & made.seconds.Of(s);
        if (sets == 0 || IsRareNonSecond(second)) continue;
        if (!IsCp932LeadByte(f) || !MakeACharacter(pairs, f, s)) wrong |= sets;
      }
    }
    for (std::uint8_t& entry : made.leads.high) entry &= static_cast<std::uint8_t>(~wrong);
    return made;
  }();
  return tables;
}

// Of 64 bytes that may lead a pair, those that do, the first byte of the 64
// being the start of a character. In a run of such bytes the first leads,
// the next is its second byte, and so on: the leads are the places of the
// run's parity. Adding a run's first bit to the run clears it by the carry,
// which tells the runs that begin at an even place.
constexpr std::uint64_t LeadsAmong(std::uint64_t mayLead) {
  constexpr std::uint64_t kEvenPlaces = 0x5555555555555555u;
  const std::uint64_t runStarts = mayLead & ~(mayLead << 1);
  const std::uint64_t inEvenRuns = mayLead & ~(mayLead + (runStarts & kEvenPlaces));
  return (inEvenRuns & kEvenPlaces) | (mayLead & ~inEvenRuns & ~kEvenPlaces);
}
static_assert(LeadsAmong(0b0111) == 0b0101);
static_assert(LeadsAmong(0b1110) == 0b1010);
static_assert(LeadsAmong(0b0110'1111'0110) == 0b0010'0101'0010);
static_assert(LeadsAmong(~std::uint64_t{0}) == 0x5555555555555555u);

// The check 64 bytes at a time with 256-bit vectors. Nibble look-ups tell
// for each byte whether it may lead a pair and, with the byte before it,
// whether the two are a pair surely valid; the masks of 64 bits then tell
// where characters begin (LeadsAmong), and only the pairs not surely valid
// go to the pair table.
class CVectorCheck {
 public:
  __attribute__((target("avx2"))) CVectorCheck()
      : m_classHigh(Broadcast(kByteClasses.high)),
        m_classLow(Broadcast(kByteClasses.low)),
        m_leadHigh(Broadcast(CommonPairTables().leads.high)),
        m_leadLow(Broadcast(CommonPairTables().leads.low)),
        m_secondHigh(Broadcast(CommonPairTables().seconds.high)),
        m_secondLow(Broadcast(CommonPairTables().seconds.low)) {}

  __attribute__((target("avx2"))) bool Check(const unsigned char* at, const unsigned char* const end) const {
    const CPairBits& pairs = PairBits();
    __m256i leadSets = _mm256_setzero_si256();  // of the 32 bytes before
    std::uint64_t carried = 0;                  // 1 where the first byte of the 64 is a second byte
    for (; end - at >= 64; at += 64) {
      const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
      // No shortcut past ASCII: in Japanese prose, where runs of it come and
      // go, the branch would be mispredicted often enough to cost a third.
      const CMasks lowMasks = Classify(low, leadSets);
      const CMasks highMasks = Classify(high, leadSets);
      const std::uint64_t leads = LeadsAmong(Join(lowMasks.mayLead, highMasks.mayLead) & ~carried);
      const std::uint64_t seconds = leads << 1 | carried;
      carried = leads >> 63;
      std::uint64_t unsure = seconds;
      if (_mm256_testz_si256(_mm256_or_si256(lowMasks.noSeconds, highMasks.noSeconds), _mm256_set1_epi8(-1))) {
        unsure &= ~Join(lowMasks.surelyPaired, highMasks.surelyPaired);
      }
      for (; unsure != 0; unsure &= unsure - 1) {
        const unsigned char* second = at + std::countr_zero(unsure);
        if (!MakeACharacter(pairs, second[-1], second[0])) return false;
      }
    }
    return IsCp932Span(at - carried, end);
  }

 private:
  struct CMasks {
    std::uint32_t mayLead;
    std::uint32_t surelyPaired;  // with the byte before as its lead
    __m256i noSeconds;           // nonzero where a byte is 0x7F or 0xFD-0xFF
  };

  __attribute__((target("avx2"))) static __m256i Broadcast(const std::array<std::uint8_t, 16>& table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
  }
  static std::uint64_t Join(std::uint32_t low, std::uint32_t high) { return low | std::uint64_t{high} << 32; }

  // The masks of `block`; `leadSets` holds the lead sides of the pair sets
  // of the block before and is left holding this block's.
  __attribute__((target("avx2"), always_inline)) inline CMasks Classify(__m256i block, __m256i& leadSets) const {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(block, 4), nibble);
    const __m256i low = _mm256_and_si256(block, nibble);
    const __m256i classes =
        _mm256_and_si256(_mm256_shuffle_epi8(m_classHigh, high), _mm256_shuffle_epi8(m_classLow, low));
    const __m256i ownLeadSets =
        _mm256_and_si256(_mm256_shuffle_epi8(m_leadHigh, high), _mm256_shuffle_epi8(m_leadLow, low));
    const __m256i secondSets =
        _mm256_and_si256(_mm256_shuffle_epi8(m_secondHigh, high), _mm256_shuffle_epi8(m_secondLow, low));
    // Byte i of `leadSetsBefore` is that of the byte one place before byte i.
    const __m256i leadSetsBefore =
        _mm256_alignr_epi8(ownLeadSets, _mm256_permute2x128_si256(leadSets, ownLeadSets, 0x21), 15);
    leadSets = ownLeadSets;
    const __m256i pairs = _mm256_and_si256(leadSetsBefore, secondSets);
    return {Bits(_mm256_or_si256(classes, _mm256_slli_epi16(classes, 1))),
            ~Bits(_mm256_cmpeq_epi8(pairs, _mm256_setzero_si256())),
            _mm256_and_si256(classes, _mm256_set1_epi8(kNoSecondSets))};
  }
  __attribute__((target("avx2"), always_inline)) static inline std::uint32_t Bits(__m256i bytes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
  }

  __m256i m_classHigh;
  __m256i m_classLow;
  __m256i m_leadHigh;
  __m256i m_leadLow;
  __m256i m_secondHigh;
  __m256i m_secondLow;
};

}  // namespace
#endif

bool IsCp932Text(std::string_view text) {
#if QUIPSTER_X86_VECTORS
  // A text shorter than a block, as a mode's patterns mostly are, goes
  // straight to the check one character at a time.
  static const bool kHasAvx2 = __builtin_cpu_supports("avx2");
  if (text.size() >= 64 && kHasAvx2) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    return CVectorCheck().Check(begin, begin + text.size());
  }
#endif
  return IsCp932TextPortably(text);
}

bool AppendCp932(char32_t character, std::string& bytes) {
  if (character < 0x80) {
    bytes += static_cast<char>(character);
    return true;
  }
  if (character > 0xFFFF) return false;
  const auto* const end = std::end(kCp932Forms);
  const auto* form = std::lower_bound(std::begin(kCp932Forms), end, character,
                                      [](const Cp932Form& f, char32_t c) { return f.character < c; });
  if (form == end || form->character != character) return false;
  if (form->bytes > 0xFF) bytes += static_cast<char>(form->bytes >> 8);
  bytes += static_cast<char>(form->bytes & 0xFF);
  return true;
}

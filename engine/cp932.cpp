#include "engine/cp932.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The check from `at` on, `at` at the start of a character.
bool IsCp932Span(const unsigned char* at, const unsigned char* const end) {
  const CPairBits& pairs = PairBits();
  while (at < end) {
    const std::uint8_t kind = kByteKinds[*at];
    if (kind >= kFirstLead) {
      if (end - at < 2) return false;
      const std::size_t index = (kind - kFirstLead) * std::size_t{256} + at[1];
      if ((pairs[index / 64] >> (index % 64) & 1) == 0) return false;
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

bool IsCp932Text(std::string_view text) {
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

#include "engine/cp932.h"

#include <algorithm>
#include <array>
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

bool IsCp932Text(std::string_view text) {
  const CPairBits& pairs = PairBits();
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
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

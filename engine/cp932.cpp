#include "engine/cp932.h"

#include <algorithm>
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

bool IsCp932Text(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    if (end - at >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, at, 8);
      if ((eight & 0x8080808080808080u) == 0) {
        at += 8;
        continue;
      }
    }
    const unsigned char byte = *at;
    if (byte < 0x80) {
      ++at;
    } else if (IsCp932LeadByte(byte)) {
      if (end - at < 2 || Cp932PairCharacter(byte, at[1]) == u'\uFFFD') return false;
      at += 2;
    } else {
      if (Cp932SingleCharacter(byte) == u'\uFFFD') return false;
      ++at;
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

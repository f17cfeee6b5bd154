#include "document/cp932_display.h"

#include <iconv.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>

#include "engine/cp932.h"

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// The two ranges of lead bytes, 0x81-0x9F and 0xE0-0xFC: 31 + 29 leads.
constexpr int kLeadCount = 60;

constexpr int LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

// What every byte pair starting with a lead byte stands for, U+FFFD where it
// stands for nothing. Taken from the C library's CP932 codec, which is
// Microsoft's code page 932 (NEC special characters, NEC-selected IBM
// extensions, IBM extensions, user-defined area to the private use area),
// one pair at a time so that no neighbour can influence a result.
using PairTable = std::array<std::array<char16_t, 256>, kLeadCount>;

std::unique_ptr<PairTable> BuildPairTable() {
  auto table = std::make_unique<PairTable>();
  for (auto& row : *table) row.fill(kReplacement);

  iconv_t codec = iconv_open("UTF-16LE", "CP932");
  if (codec == reinterpret_cast<iconv_t>(-1)) {
    // Without the codec only the single bytes can be shown.
    std::fprintf(stderr, "quipster: the C library has no CP932 converter; double-byte characters show as U+FFFD\n");
    return table;
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
    auto& row = (*table)[static_cast<std::size_t>(LeadIndex(static_cast<unsigned char>(lead)))];
    for (int trail = 0; trail < 256; ++trail) {
      char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char* in = pair;
      std::size_t inLeft = sizeof pair;
      char out[8];
      char* outPtr = out;
      std::size_t outLeft = sizeof out;
      iconv(codec, nullptr, nullptr, nullptr, nullptr);  // a fresh state for every pair
      const std::size_t done = iconv(codec, &in, &inLeft, &outPtr, &outLeft);
      if (done == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 2) continue;
      const char16_t unit =
          static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
      if (unit >= 0xD800 && unit <= 0xDFFF) continue;  // half a surrogate pair is no character
      row[static_cast<std::size_t>(trail)] = unit;
    }
  }
  iconv_close(codec);
  return table;
}

const PairTable& Pairs() {
  static const std::unique_ptr<PairTable> table = BuildPairTable();
  return *table;
}

}  // namespace

QString DecodeCp932(std::string_view bytes) {
  const PairTable& pairs = Pairs();
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  char16_t* const begin = out;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = in + bytes.size();
  while (in != end) {
    const unsigned char byte = *in++;
    if (byte < 0x80) {
      *out++ = byte;  // ASCII, 0x5C and 0x7E included
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      *out++ = static_cast<char16_t>(0xFF61 + (byte - 0xA1));  // half-width katakana
    } else if (IsCp932LeadByte(byte)) {
      // The next byte belongs to this one, whatever it is.
      *out++ = in == end ? kReplacement : pairs[static_cast<std::size_t>(LeadIndex(byte))][*in++];
    } else {
      *out++ = kReplacement;  // 0x80, 0xA0, 0xFD, 0xFE, 0xFF
    }
  }
  text.truncate(out - begin);
  return text;
}

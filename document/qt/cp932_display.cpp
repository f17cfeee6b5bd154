#include "document/qt/cp932_display.h"

#include "engine/cp932.h"

#include <array>
#include <cstddef>

namespace {

// The characters of every byte and pair, at hand: the decoder looks up each
// of some hundred million of them for a long text.
struct CDecoding {
  std::array<char16_t, 256> single{};  // of a byte that leads nothing
  std::array<std::uint16_t, 256> leadRow{};  // of a lead byte, 1 + its row of pairs; 0 for none
  std::array<char16_t, 61 * 256> pairs{};

  CDecoding() {
    std::uint16_t rows = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
      const auto lead = static_cast<unsigned char>(byte);
      if (!IsCp932LeadByte(lead)) {
        single[byte] = Cp932SingleCharacter(lead);
        continue;
      }
      leadRow[byte] = ++rows;
      for (unsigned second = 0; second < 256; ++second) {
        pairs[std::size_t{rows} * 256 + second] = Cp932PairCharacter(lead, static_cast<unsigned char>(second));
      }
    }
  }
};

const CDecoding& Decoding() {
  static const CDecoding decoding;
  return decoding;
}

// Decodes one character at `in`, moving past it.
inline char16_t DecodeOne(const CDecoding& decoding, const unsigned char*& in, const unsigned char* end) {
  const unsigned char byte = *in++;
  const std::uint16_t row = decoding.leadRow[byte];
  if (row == 0) return decoding.single[byte];  // ASCII (0x5C and 0x7E included), half-width katakana
  // The next byte belongs to this one, whatever it is.
  return in == end ? u'\uFFFD' : decoding.pairs[std::size_t{row} * 256 + *in++];
}

// Decodes from `in` into `out` until `in` reaches `target` or passes it by
// the second byte of a pair; returns where the output ends.
char16_t* DecodeTo(const unsigned char*& in, const unsigned char* target, const unsigned char* end, char16_t* out) {
  const CDecoding& decoding = Decoding();
  while (in < target) *out++ = DecodeOne(decoding, in, end);
  return out;
}

}  // namespace

QString DecodeCp932(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);  // a character is a byte or two
  char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = in + bytes.size();
  text.truncate(DecodeTo(in, end, end, begin) - begin);
  return text;
}

std::size_t DecodeCp932Piece(std::string_view bytes, std::size_t from, std::size_t atLeast, QString& text) {
  const qsizetype start = text.size();
  text.resize(start + static_cast<qsizetype>(bytes.size() - from));
  char16_t* const begin = reinterpret_cast<char16_t*>(text.data()) + start;
  const auto* const first = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* in = first + from;
  const auto* const end = first + bytes.size();
  char16_t* out = DecodeTo(in, bytes.size() - from > atLeast ? in + atLeast : end, end, begin);
  // On to a line end that stands for itself, not as a pair's second byte,
  // and is not the CR of a CR LF.
  const auto atPieceEnd = [&] { return out != begin && (out[-1] == u'\n' || (out[-1] == u'\r' && *in != '\n')); };
  const CDecoding& decoding = Decoding();
  while (in != end && !atPieceEnd()) *out++ = DecodeOne(decoding, in, end);
  text.truncate(start + (out - begin));
  return static_cast<std::size_t>(in - first);
}

#include "document/qt/cp932_display.h"

#include "engine/cp932.h"

namespace {

// Decodes one character at `in`, moving past it.
char16_t DecodeOne(const unsigned char*& in, const unsigned char* end) {
  const unsigned char byte = *in++;
  if (!IsCp932LeadByte(byte)) return Cp932SingleCharacter(byte);  // ASCII (0x5C and 0x7E included), half-width katakana
  // The next byte belongs to this one, whatever it is.
  return in == end ? u'\uFFFD' : Cp932PairCharacter(byte, *in++);
}

// Decodes from `in` into `out` until `in` reaches `target` or passes it by
// the second byte of a pair; returns where the output ends.
char16_t* DecodeTo(const unsigned char*& in, const unsigned char* target, const unsigned char* end, char16_t* out) {
  while (in < target) *out++ = DecodeOne(in, end);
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
  while (in != end && !atPieceEnd()) *out++ = DecodeOne(in, end);
  text.truncate(start + (out - begin));
  return static_cast<std::size_t>(in - first);
}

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

}  // namespace

QString DecodeCp932(std::string_view bytes) {
  QString text;
  DecodeCp932Piece(bytes, 0, bytes.size(), text);
  return text;
}

std::size_t DecodeCp932Piece(std::string_view bytes, std::size_t from, std::size_t atLeast, QString& text) {
  const qsizetype start = text.size();
  text.resize(start + static_cast<qsizetype>(bytes.size() - from));  // a character is a byte or two
  char16_t* out = reinterpret_cast<char16_t*>(text.data()) + start;
  char16_t* const begin = out;
  const auto* const first = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* in = first + from;
  const auto* const end = first + bytes.size();
  const auto* const target = bytes.size() - from > atLeast ? in + atLeast : end;
  while (in != end) {
    // A line end that stands for itself, not as a pair's second byte, and
    // not the CR of a CR LF.
    if (in >= target && out != begin && (out[-1] == u'\n' || (out[-1] == u'\r' && *in != '\n'))) break;
    *out++ = DecodeOne(in, end);
  }
  text.truncate(start + (out - begin));
  return static_cast<std::size_t>(in - first);
}

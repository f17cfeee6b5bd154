#include "document/qt/cp932_display.h"

#include "engine/cp932.h"

QString DecodeCp932(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  char16_t* const begin = out;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = in + bytes.size();
  while (in != end) {
    const unsigned char byte = *in++;
    if (!IsCp932LeadByte(byte)) {
      *out++ = Cp932SingleCharacter(byte);  // ASCII (0x5C and 0x7E included), half-width katakana
    } else {
      // The next byte belongs to this one, whatever it is.
      *out++ = in == end ? u'\uFFFD' : Cp932PairCharacter(byte, *in++);
    }
  }
  text.truncate(out - begin);
  return text;
}

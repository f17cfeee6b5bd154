// The CP932 display decoder on any bytes: one character never shifts or hides
// the bytes around it. The text decodes, character by character, to what each
// character decodes to on its own (a lead byte and the byte after it make
// one, whatever that byte is; a lead byte at the very end stands alone); a
// single byte below 0x80 is itself; and nothing decodes to more than one
// UTF-16 unit per byte.

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/qt/cp932_display.h"
#include "engine/cp932.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const QString whole = DecodeCp932(bytes);
  if (static_cast<std::size_t>(whole.size()) > size) {
    fuzz_support::Fail("more units than bytes", std::to_string(size), std::to_string(whole.size()));
  }
  QString pieces;
  for (std::size_t i = 0; i < size;) {
    const std::size_t length = IsCp932LeadByte(data[i]) && i + 1 < size ? 2 : 1;
    const QString character = DecodeCp932(bytes.substr(i, length));
    if (length == 1 && data[i] < 0x80 && character != QChar(data[i])) {
      fuzz_support::Fail("an ASCII byte is not itself", std::string(1, bytes[i]), Utf8(character));
    }
    pieces += character;
    i += length;
  }
  if (pieces != whole) fuzz_support::Fail("decoding depends on the neighbours", Utf8(pieces), Utf8(whole));
  return 0;
}

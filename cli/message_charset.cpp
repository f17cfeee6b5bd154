#include "cli/message_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "engine/utf8.h"

namespace {

bool NeedsNoConversion(const char* charset) {
  // glibc names the C locale's charset ANSI_X3.4-1968: there the program has
  // always written UTF-8, which is what terminals mostly are.
  return charset == nullptr || std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "ANSI_X3.4-1968") == 0;
}

iconv_t Codec(void* codec) { return static_cast<iconv_t>(codec); }

bool IsControlByte(char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F; }

// C1 controls are characters too: a UTF-8 terminal acts on them, and some
// charsets (EUC-JP) write them as the single bytes an 8-bit terminal acts on.
bool IsC1Control(char32_t character) { return character >= 0x80 && character <= 0x9F; }

// Each byte of `bytes` as a backslash and three octal digits.
void AppendQuoted(std::string_view bytes, std::string& out) {
  for (const char byte : bytes) {
    const unsigned value = static_cast<unsigned char>(byte);
    out += '\\';
    out += static_cast<char>('0' + (value >> 6));
    out += static_cast<char>('0' + ((value >> 3) & 7));
    out += static_cast<char>('0' + (value & 7));
  }
}

}  // namespace

CMessageCharset CMessageCharset::FromEnvironment() {
  std::setlocale(LC_CTYPE, "");
  const char* charset = nl_langinfo(CODESET);
  if (NeedsNoConversion(charset)) return CMessageCharset(nullptr);
  iconv_t codec = iconv_open(charset, "UTF-8");
  return CMessageCharset(codec == reinterpret_cast<iconv_t>(-1) ? nullptr : codec);
}

CMessageCharset::~CMessageCharset() {
  if (m_codec != nullptr) iconv_close(Codec(m_codec));
}

CMessageCharset::CMessageCharset(CMessageCharset&& other) noexcept : m_codec(other.m_codec) { other.m_codec = nullptr; }

std::string CMessageCharset::ForTerminal(std::string_view text) const { return Write(text, true); }

std::string CMessageCharset::ForTerminalLine(std::string_view text) const { return Write(text, false); }

std::string CMessageCharset::Write(std::string_view text, bool keepLineEnds) const {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char byte = text[at];
    if (IsControlByte(byte) && !(keepLineEnds && byte == '\n')) {
      AppendQuoted(text.substr(at, 1), out);
      ++at;
      continue;
    }
    char32_t character;
    const std::size_t length = DecodeUtf8Character(text.substr(at), character);
    if (length <= 1) {
      out += text[at++];  // ASCII, or a byte of no UTF-8 character: as it is
      continue;
    }
    if (IsC1Control(character)) {
      AppendQuoted(text.substr(at, length), out);
    } else if (m_codec == nullptr) {
      out.append(text, at, length);
    } else {
      AppendConverted(text.substr(at, length), out);
    }
    at += length;
  }
  return out;
}

void CMessageCharset::AppendConverted(std::string_view character, std::string& out) const {
  char in[4];
  std::memcpy(in, character.data(), character.size());
  char converted[16];
  char* inPtr = in;
  std::size_t inLeft = character.size();
  char* outPtr = converted;
  std::size_t outLeft = sizeof converted;
  iconv(Codec(m_codec), nullptr, nullptr, nullptr, nullptr);
  if (iconv(Codec(m_codec), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    out += '?';
  } else {
    out.append(converted, sizeof converted - outLeft);
  }
}

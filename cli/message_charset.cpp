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

std::string CMessageCharset::ForTerminal(std::string_view text) const {
  if (m_codec == nullptr) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t ignored;
    const std::size_t length = DecodeUtf8(text.substr(at), ignored);
    if (length <= 1) {
      out += text[at++];  // ASCII, or a byte of no UTF-8 character: as it is
      continue;
    }
    char in[4];
    std::memcpy(in, text.data() + at, length);
    char converted[16];
    char* inPtr = in;
    std::size_t inLeft = length;
    char* outPtr = converted;
    std::size_t outLeft = sizeof converted;
    iconv(Codec(m_codec), nullptr, nullptr, nullptr, nullptr);
    if (iconv(Codec(m_codec), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      out += '?';
    } else {
      out.append(converted, sizeof converted - outLeft);
    }
    at += length;
  }
  return out;
}

#ifndef QUIPSTER_TESTING_CP932_H_
#define QUIPSTER_TESTING_CP932_H_

// Test-only conversions between UTF-8 and CP932 through the C library's
// iconv, an independent codec to hold the program's byte literals against.

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_cp932 {

inline std::string Convert(std::string_view input, const char* from, const char* to) {
  iconv_t codec = iconv_open(to, from);
  if (codec == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string output(input.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  const std::size_t done = iconv(codec, &in, &inLeft, &out, &outLeft);
  iconv_close(codec);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("not convertible");
  output.resize(output.size() - outLeft);
  return output;
}

// CP932 bytes of a UTF-8 text.
inline std::string Sjis(std::string_view utf8) { return Convert(utf8, "UTF-8", "CP932"); }

// UTF-8 of CP932 bytes.
inline std::string Utf8(std::string_view cp932) { return Convert(cp932, "CP932", "UTF-8"); }

}  // namespace testing_cp932

#endif  // QUIPSTER_TESTING_CP932_H_

#ifndef QUIPSTER_CLI_MESSAGE_CHARSET_H_
#define QUIPSTER_CLI_MESSAGE_CHARSET_H_

#include <string>
#include <string_view>

// quip's messages are written in UTF-8. Where the locale's charset is
// another one (ja_JP.eucJP, ja_JP.SJIS), they go out in it, so that a
// terminal set up that way reads them. In the C locale and under UTF-8 they
// go out as they are.
class CMessageCharset {
 public:
  // Takes the charset of the locale the environment names (LC_ALL, LC_CTYPE,
  // LANG).
  static CMessageCharset FromEnvironment();
  ~CMessageCharset();
  CMessageCharset(CMessageCharset&& other) noexcept;
  CMessageCharset(const CMessageCharset&) = delete;
  CMessageCharset& operator=(const CMessageCharset&) = delete;

  // `text` as the terminal should get it. Each UTF-8 character is written
  // in the charset ("?" where it has none); bytes that are no UTF-8 (a file
  // name or an argument already in the locale's charset) go out unchanged.
  std::string ForTerminal(std::string_view text) const;

 private:
  explicit CMessageCharset(void* codec) : m_codec(codec) {}
  void* m_codec;  // an iconv_t, or null when nothing is converted
};

#endif  // QUIPSTER_CLI_MESSAGE_CHARSET_H_

#ifndef QUIPSTER_CLI_MESSAGE_CHARSET_H_
#define QUIPSTER_CLI_MESSAGE_CHARSET_H_

#include <string>
#include <string_view>

// quip's messages are written in UTF-8. Where the locale's charset is
// another one (ja_JP.eucJP, ja_JP.SJIS), they go out in it, so that a
// terminal set up that way reads them. In the C locale and under UTF-8 they
// go out as they are.
//
// Control characters never reach the terminal: a message may hold a file
// name or an argument, and its ESC, BEL or CR would drive the terminal. Each
// byte 0x00-0x1F and 0x7F, and each C1 control character U+0080-U+009F
// written in UTF-8, goes out as a backslash and the byte's three octal
// digits ("\033"), as `ls -b` shows them. A backslash itself is not quoted:
// in Shift_JIS it is the second byte of many characters.
class CMessageCharset {
 public:
  // Takes the charset of the locale the environment names (LC_ALL, LC_CTYPE,
  // LANG).
  static CMessageCharset FromEnvironment();
  ~CMessageCharset();
  CMessageCharset(CMessageCharset&& other) noexcept;
  CMessageCharset(const CMessageCharset&) = delete;
  CMessageCharset& operator=(const CMessageCharset&) = delete;

  // `text`, lines ending in "\n", as the terminal should get it. Each UTF-8
  // character is written in the charset ("?" where it has none); bytes that
  // are no UTF-8 (a file name or an argument already in the locale's
  // charset) go out unchanged; control characters other than the line ends
  // are quoted.
  std::string ForTerminal(std::string_view text) const;

  // The same for one line of a message, without its line end: a "\n" in it
  // belongs to a name and is quoted too ("\012"), so that the line stays one.
  std::string ForTerminalLine(std::string_view text) const;

 private:
  explicit CMessageCharset(void* codec) : m_codec(codec) {}
  std::string Write(std::string_view text, bool keepLineEnds) const;
  // Appends the UTF-8 `character` written in the charset.
  void AppendConverted(std::string_view character, std::string& out) const;

  void* m_codec;  // an iconv_t, or null when nothing is converted
};

#endif  // QUIPSTER_CLI_MESSAGE_CHARSET_H_

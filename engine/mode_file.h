#ifndef QUIPSTER_ENGINE_MODE_FILE_H_
#define QUIPSTER_ENGINE_MODE_FILE_H_

#include <string>
#include <string_view>
#include <system_error>

#include "engine/message_sink.h"
#include "engine/mode.h"

// How loading a mode file went. True only when it was loaded completely.
struct CModeLoad {
  enum class Outcome {
    kLoaded,
    kCannotOpen,  // missing, unreadable, a folder: `error` says why
    kRefused,     // a device, or a FIFO nobody writes to (a CModeSourceRefusal)
    kReadFailed,  // opened, but reading failed: `error` says why
    kBadLine,     // `line` could not be parsed
  };
  Outcome outcome = Outcome::kLoaded;
  std::error_code error;
  int line = 0;

  explicit operator bool() const { return outcome == Outcome::kLoaded; }
};

// Fills a mode from a mode file, or from its lines one by one. A mode file
// holds one definition per line: its first byte says what the line is (c a
// comment, n the name, r b a d a rule line: replace, insert before, insert
// after, delete), the second is a separator, and the rest is the content. A
// rule line's content is its pattern up to the first space, and its text
// after that space; a content that begins with a space has the one-space
// pattern. Lines with the same pattern add alternatives to one rule, in
// their order; rules stand in the order their patterns first appear.
//
// The parser changes only the mode it was given, which must outlive it.
class CModeFileParser {
 public:
  explicit CModeFileParser(CMode& mode) : m_mode(mode) {}

  // Loads the mode file at `path`, or the built-in mode for "????". The file
  // is read whole and its encoding detected: UTF-8 when it begins with the
  // UTF-8 byte-order mark (which is then passed over, so that line 1 is the
  // line after it) or is valid UTF-8 holding a byte of 0x80 or above, CP932
  // otherwise. A Ctrl-Z byte ends the file.
  // - Cannot be opened, or refused (a device, a FIFO nobody writes to): the
  //   mode is unchanged and nothing is shown.
  // - Reading fails part way: the mode holds no rules, the path and the
  //   name "権兵衛"; nothing is shown (the caller knows the file messages).
  // - Line n cannot be parsed: ReportLineError shows its message (with a
  //   hint when the file may be in another encoding); the mode keeps the
  //   path, the rules of lines 1 to n-1 and the last name read before line
  //   n (else "権兵衛").
  CModeLoad LoadFile(const std::string& path, CMessageSink& messages);

  // Adds what one line of a mode file (without its line end) defines, in
  // the mode's encoding; false when the line is not valid. `lineNumber` is
  // kept with the alternative for messages.
  bool ParseLine(std::string_view line, int lineNumber = 0);

  // Shows "第%d行で読み込みエラーが起きました。" for `lineNumber`, with the
  // hint that the file may be in another encoding when `otherEncoding`, and
  // on a second line the mode's path and the bad `line`, read in the mode's
  // encoding (BadLineMessage).
  void ReportLineError(int lineNumber, std::string_view line, CMessageSink& messages, bool otherEncoding) const;

 private:
  CMode& m_mode;
};

#endif  // QUIPSTER_ENGINE_MODE_FILE_H_

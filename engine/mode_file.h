#ifndef QUIPSTER_ENGINE_MODE_FILE_H_
#define QUIPSTER_ENGINE_MODE_FILE_H_

#include <string>
#include <string_view>

#include "engine/mode.h"
#include "engine/status.h"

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
  // otherwise. A Ctrl-Z byte ends the file. Shows nothing: the status tells
  // what went wrong (as ReadModeFile, mode_file_source.h, for the file).
  // - Cannot be opened, or refused (a device, a FIFO nobody writes to): the
  //   mode is unchanged.
  // - Reading fails part way: the mode holds no rules, the path and the
  //   name "権兵衛".
  // - Line n cannot be parsed: the status of ReportLineError; the mode keeps
  //   the path, the rules of lines 1 to n-1 and the last name read before
  //   line n (else "権兵衛").
  CStatus LoadFile(const std::string& path);

  // Adds what one line of a mode file (without its line end) defines, in
  // the mode's encoding; false when the line is not valid. `lineNumber` is
  // kept with the alternative for messages.
  bool ParseLine(std::string_view line, int lineNumber = 0);

  // The status of bad line `lineNumber`, the `line` itself shown as the
  // mode's encoding reads it (ShownLine, mode_messages.h); of the kind that
  // hints at another encoding when `otherEncoding`.
  CStatus ReportLineError(int lineNumber, std::string_view line, bool otherEncoding) const;

 private:
  CMode& m_mode;
};

#endif  // QUIPSTER_ENGINE_MODE_FILE_H_

#ifndef QUIPSTER_ENGINE_MODE_CHECK_H_
#define QUIPSTER_ENGINE_MODE_CHECK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/status.h"
#include "engine/text_encoding.h"

// What is wrong with a mode file, told without using the mode: every line
// the loader stops at (not only the first), the slips in lines it takes,
// every rule that can never fire, and every rule that a document's encoding
// cannot hold. The file is read
// as the loader reads it (mode_file.h), and whether a line stops the load is
// the loader's own verdict on it (CModeFileParser::ParseLine), so the check
// and the loader never disagree; the check only tells why.

// One thing found, about one line of the file.
struct CModeFinding {
  enum class Kind {
    // Errors: the loader stops at the line.
    kUnknownKind,          // a letter that is no kind; detail: the letter
    kUpperCaseKind,        // a kind letter in upper case; detail: the letter
    kLeadingSpace,         // a space or a tab where the kind letter goes
    kNotAKind,             // any other byte there (a digit, a kanji, a control
                           // byte); detail: the line's first character
    kNoSeparator,          // a rule line of its kind letter alone
    kEmptyPattern,         // a rule line with nothing after the separator
    kNoSpaceAfterPattern,  // a rule line whose content holds no space
    kSpaceInCharacter,     // its spaces each follow a Shift_JIS lead byte and
                           // are read as that character's second byte
    kRejected,             // the loader stops for a reason not told above
    // Warnings: the file loads all the same.
    kSeparatorNotSpace,  // a name or rule line's second byte, which is
                         // dropped whatever it is, is no space
    kLoneSpacePattern,   // a rule line's content begins with a space and a
                         // byte that is no space: the pattern is the one
                         // space, and that byte is dropped as a separator
    kUnreachable,        // an earlier rule, whose pattern begins this rule's, always
                         // fires first; detail: that pattern, earlierLine: its line
    kNoForm,             // the rule is left out for documents in `encoding`
  };

  int line = 0;
  Kind kind = Kind::kRejected;
  // Bytes in the file's encoding, as said of each kind.
  std::string detail = {};
  int earlierLine = 0;
  CTextEncoding encoding = CTextEncoding::kCp932;
};

// Whether a finding of `kind` is a line that the loader stops at (an error,
// not a warning).
bool StopsLoading(CModeFinding::Kind kind);

struct CModeCheck {
  // The file's encoding, as the loader detects it.
  CTextEncoding encoding = CTextEncoding::kCp932;
  // The file is neither UTF-8 nor Shift_JIS (the loader's hint at another
  // encoding, UTF-16 say).
  bool unknownEncoding = false;
  // In the order of the lines; on one line, slips in the line itself, then
  // an unreachable rule, then the encodings that leave it out, in the order
  // of AllEncodings.
  std::vector<CModeFinding> findings;

  // The line the loader stops at, or 0 when the file loads.
  int StopLine() const;
  bool Loads() const { return StopLine() == 0; }
};

// Checks the mode file whose bytes are `file`, for documents in `target`, or
// in every encoding when there is none: a rule is reported as left out for
// each encoding that leaves it out (mode_conversion.h), and as unreachable
// in the mode as documents of `target` (or of the file's own encoding) use
// it. A rule is unreachable when an earlier rule's pattern is a prefix of
// its own, and neither that rule nor any rule between them has an
// alternative that replaces its pattern by nothing: that is the one outcome
// after which later rules are tried, on the text as it then is.
// Takes time of the order of n log n for n rules.
CModeCheck CheckModeText(std::string_view file, std::optional<CTextEncoding> target);

// Reads the mode file at `path` as the loader does (ReadModeFile,
// mode_file_source.h) and checks it into `check`. When the file cannot be
// read, returns the reader's status and leaves `check` as it was. The path
// "????" is the built-in mode, in which there is nothing to find.
CStatus CheckModeFile(const std::string& path, std::optional<CTextEncoding> target, CModeCheck& check);

#endif  // QUIPSTER_ENGINE_MODE_CHECK_H_

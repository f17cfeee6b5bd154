#ifndef QUIPSTER_CLI_REASONS_H_
#define QUIPSTER_CLI_REASONS_H_

#include <optional>
#include <string>
#include <vector>

#include "engine/status.h"

// Why quip failed, in Japanese like the rest of its messages: the one place
// where it turns a status into what it tells the user.

// Why a file operation failed, by the system's reason (errno); a reason
// without a text of its own is told by its number.
std::string ReasonText(int error);
// Why the file of `status` could not be read or written: a source that is no
// file to read is told what it is; otherwise, the system's reason.
std::string ReasonText(const CStatus& status);

// What quip was doing when it failed.
enum class CQuipStep {
  kLoadingMode,
  kReadingInput,   // into memory, before anything is written
  kWritingOutput,  // the pass and its result, which may stream from a mapped input
  kRunning,        // any of them: only for memory running out
};

// The files of the run as its messages name them: the mode file by its
// path, the input and the output by theirs, or as standard input and output
// when there are none.
struct CQuipFiles {
  std::string mode;
  std::optional<std::string> input;
  std::optional<std::string> output;
};

// The lines quip tells for `status` failing at `step` (each goes to standard
// error after "quip: "). A bad line of the mode file takes two lines, each
// after the file's name.
std::vector<std::string> FailureLines(CQuipStep step, const CStatus& status, const CQuipFiles& files);

#endif  // QUIPSTER_CLI_REASONS_H_

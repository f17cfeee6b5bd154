#ifndef QUIPSTER_DOCUMENT_ROLL_COMMAND_H_
#define QUIPSTER_DOCUMENT_ROLL_COMMAND_H_

#include <string>
#include <string_view>

#include "document/roll_history.h"

// `argument` as one word of a POSIX shell: as it is when it holds only
// characters no shell takes as special, else in single quotes, each quote in
// it written '\''. Bytes stay bytes.
std::string ShellQuoted(std::string_view argument);

// The command line of the filter (quip) that writes the roll's text again
// from its file: "quip -l L -s SEED -m MODE [-t] [-c] [-e ENCODING] FILE",
// the encoding named when the user chose it rather than it being detected.
// A level outside 0..4 runs the pass as level 2 does, so it is written as 2.
// Only for a roll without an obstacle (CRollRecipe::Obstacle).
std::string QuipCommandLine(const CRollRecipe& recipe);

#endif  // QUIPSTER_DOCUMENT_ROLL_COMMAND_H_

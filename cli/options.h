#ifndef QUIPSTER_CLI_OPTIONS_H_
#define QUIPSTER_CLI_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/text_encoding.h"

// What the command line of `quip` asks for.
struct CQuipOptions {
  enum class Action { kTransform, kHelp, kVersion, kCheck };

  Action action = Action::kTransform;
  int level = 2;
  std::string modePath = "????";       // "????" is the built-in mode
  bool stripTags = false;
  bool stripComments = false;
  std::optional<std::uint32_t> seed;   // none: the current time
  std::optional<CTextEncoding> encoding;  // none: detected from the text
  std::optional<std::string> output;   // none: standard output (also "-o -")
  std::optional<std::string> input;    // none: standard input
  std::vector<std::string> modeFiles;  // those --check reads, one or more
  bool explain = false;                // a report of the changes instead of the text
};

// Parses argv in the GNU style (short and long options, "--opt=value",
// "--" ending the options, options and the operand in any order). On a usage
// error returns nothing and sets `error` to the message, without the program
// name. With --check every operand is a mode file to check, and
// `encoding` the documents' encoding to check it for.
std::optional<CQuipOptions> ParseQuipOptions(int argc, char** argv, std::string& error);

// The text of `quip --help`.
const char* QuipUsage();

#endif  // QUIPSTER_CLI_OPTIONS_H_

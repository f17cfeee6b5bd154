#ifndef QUIPSTER_CLI_CHECK_H_
#define QUIPSTER_CLI_CHECK_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/mode_check.h"
#include "engine/text_encoding.h"

class CMessageCharset;

// `quip --check`: what it tells of mode files, in Japanese like the rest of
// its messages.

// What one finding says, after "FILE:LINE: ": "エラー: " and why the loader
// stops at the line, or "警告: " and what the line's rule will not do.
// Bytes of the file are shown as its `encoding` reads them.
std::string FindingText(const CModeFinding& finding, CTextEncoding encoding);

// The report of the mode file `path` (its name as given): a line
// "PATH:LINE: " and the finding's text for each finding, then a summary,
// "PATH: 問題なし (読み込めます)", "PATH: 問題 2 件 (警告 2 件。読み込めます)"
// or "PATH: 問題 3 件 (エラー 1 件、警告 2 件。第5行で読み込みが止まります)",
// and after it, for a file that does not load and is neither UTF-8 nor
// Shift_JIS, a line that says so.
std::vector<std::string> CheckReportLines(const std::string& path, const CModeCheck& check);

// Checks each mode file in turn, for documents in `target` (every encoding
// when none), and writes its report to standard output, each line as
// `charset` has it for the terminal; a file that cannot be read is told
// through `sayError`, as when quip loads a mode file, and the others are
// checked all the same. Returns the exit status: 0 when every file loads, 2
// when one does not or cannot be read, 1 when standard output cannot be
// written.
int RunCheck(const std::vector<std::string>& paths, std::optional<CTextEncoding> target, const CMessageCharset& charset,
             const std::function<void(const std::string&)>& sayError);

#endif  // QUIPSTER_CLI_CHECK_H_

/*
 * Words what a mode file check found as Japanese report lines and turns the outcome into an exit
 * status. RunCheck takes the paths in order: CheckModeFile fills a CModeCheck, CheckReportLines
 * makes a line of each finding and adds a summary, and the report goes out in one call before the
 * next file is checked. FindingText words the warnings and leaves the other kinds to ErrorText.
 */
#include "cli/check.h"

#include "cli/message_charset.h"
#include "cli/reasons.h"
#include "document/file_access.h"
#include "engine/mode_messages.h"

namespace {

using Kind = CModeFinding::Kind;

constexpr int kExitFailure = 1;  // standard output
constexpr int kExitUsage = 2;    // a mode file

constexpr const char* kKindLetters = " (行は c、n、r、b、a、d のどれかで始めます)";

std::string Error(const std::string& reason) { return "エラー: " + reason + "。"; }

std::string Warning(const std::string& reason) { return "警告: " + reason + "。"; }

std::string Quoted(const std::string& bytes, CTextEncoding encoding) {
  return "「" + ShownLine(bytes, encoding) + "」";
}

std::string LineNumber(int line) { return "第" + std::to_string(line) + "行"; }

// A kind that neither switch names ends in the default here and is worded as an error, so a new
// kind of warning needs its case in FindingText.
std::string ErrorText(const CModeFinding& finding, CTextEncoding encoding) {
  switch (finding.kind) {
    case Kind::kUnknownKind: return Error("'" + finding.detail + "' という種類の行はありません" + kKindLetters);
    case Kind::kUpperCaseKind: {
      // Moves an ASCII capital to its small letter: 'R' is 82, and 82 - 65 + 97 is 114, 'r'. The
      // detail must hold at least that one byte.
      const char lower = static_cast<char>(finding.detail[0] - 'A' + 'a');
      return Error("種類の文字 '" + finding.detail + "' が大文字です (小文字の '" + std::string(1, lower) +
                   "' で書きます)");
    }
    case Kind::kLeadingSpace: return Error("行が空白で始まっています (行の最初の文字は種類の文字です)");
    case Kind::kNotAKind:
      return Error("行の最初の文字" + Quoted(finding.detail, encoding) + "は種類の文字ではありません" + kKindLetters);
    case Kind::kNoSeparator:
      return Error("種類の文字の後に何もありません (区切りの空白、パターン、空白、テキストと続けます)");
    case Kind::kEmptyPattern: return Error("パターンがありません");
    case Kind::kNoSpaceAfterPattern:
      return Error("パターンの後に空白がありません (テキストが空でも、d の行でも、空白は省けません)");
    case Kind::kSpaceInCharacter:
      return Error("パターンの後の空白が、その前の Shift_JIS の 1 バイト目と組になって一つの文字に読まれます");
    default: return Error("この行は読み込めません");
  }
}

}  // namespace

std::string FindingText(const CModeFinding& finding, CTextEncoding encoding) {
  switch (finding.kind) {
    case Kind::kSeparatorNotSpace:
      return Warning("二文字目が空白ではありません (二文字目は区切りとして、何であっても 1 バイト読み飛ばします)");
    case Kind::kLoneSpacePattern:
      return Warning(
          "パターンが空白一つになります (中身が空白で始まると、パターンはその空白で、次の 1 バイトは区切りとして"
          "読み飛ばします。空白のパターンは「r   _」のように空白を三つ続けて書きます)");
    case Kind::kUnreachable:
      return Warning("この規則は働きません。パターンの頭が" + LineNumber(finding.earlierLine) + "のパターン" +
                     Quoted(finding.detail, encoding) + "と同じで、そちらの規則が先に働きます");
    case Kind::kNoForm: {
      // The encoding named here is the finding's own, the one the rule cannot be written in; the
      // parameter `encoding` only tells how to show bytes of the mode file.
      const std::string name(EncodingInfo(finding.encoding).displayName);
      return Warning("この行の規則は " + name + " の文字にできないため、" + name + " の文章では使いません");
    }
    default: return ErrorText(finding, encoding);
  }
}

std::vector<std::string> CheckReportLines(const std::string& path, const CModeCheck& check) {
  std::vector<std::string> lines;
  std::size_t errors = 0;
  for (const CModeFinding& finding : check.findings) {
    lines.push_back(path + ":" + std::to_string(finding.line) + ": " + FindingText(finding, check.encoding));
    // StopsLoading, not the wording, decides what counts as an error; the findings left over are
    // the warnings.
    if (StopsLoading(finding.kind)) ++errors;
  }
  const std::size_t warnings = check.findings.size() - errors;
  if (check.findings.empty()) {
    lines.push_back(path + ": 問題なし (読み込めます)");
    return lines;
  }
  std::string counts;
  if (errors > 0) counts = "エラー " + std::to_string(errors) + " 件";
  // The separator is written only after an error count: 1 and 2 give "エラー 1 件、警告 2 件", 0 and 2
  // give "警告 2 件". There is at least one finding here, so `counts` does not stay empty.
  if (warnings > 0) counts += (counts.empty() ? "警告 " : "、警告 ") + std::to_string(warnings) + " 件";
  const std::string verdict = check.Loads() ? "読み込めます" : LineNumber(check.StopLine()) + "で読み込みが止まります";
  lines.push_back(path + ": 問題 " + std::to_string(check.findings.size()) + " 件 (" + counts + "。" + verdict + ")");
  if (!check.Loads() && check.unknownEncoding) {
    lines.push_back(path + ": " + std::string(kUnknownEncodingHint));
  }
  return lines;
}

int RunCheck(const std::vector<std::string>& paths, std::optional<CTextEncoding> target, const CMessageCharset& charset,
             const std::function<void(const std::string&)>& sayError) {
  // Only ever raised from 0 to 2, so a later file that loads does not hide an earlier one that did
  // not.
  int status = 0;
  for (const std::string& path : paths) {
    CModeCheck check;
    if (CStatus read = CheckModeFile(path, target, check); !read.ok()) {
      for (const std::string& line : FailureLines(CQuipStep::kLoadingMode, read, CQuipFiles{path, {}, {}})) {
        sayError(line);
      }
      status = kExitUsage;
      continue;
    }
    std::string report;
    // The line end is added after the conversion, since ForTerminalLine would write a "\n" inside
    // its text as "\012".
    for (const std::string& line : CheckReportLines(path, check)) report += charset.ForTerminalLine(line) + "\n";
    // When output fails, the remaining files are not checked, and 1 is returned even if an earlier
    // file had set the status to 2.
    if (CStatus written = WriteToStandardOutput(report); !written.ok()) {
      for (const std::string& line : FailureLines(CQuipStep::kWritingOutput, written, CQuipFiles{})) sayError(line);
      return kExitFailure;
    }
    if (!check.Loads()) status = kExitUsage;
  }
  return status;
}

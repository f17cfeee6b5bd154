#include "engine/mode_check.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/mode_file.h"
#include "engine/mode_file_source.h"
#include "engine/text_lines.h"
#include "engine/utf8.h"

namespace {

using Kind = CModeFinding::Kind;

bool IsRuleKind(char kind) { return kind == 'r' || kind == 'b' || kind == 'a' || kind == 'd'; }

bool IsKindLetter(char kind) { return kind == 'c' || kind == 'n' || IsRuleKind(kind); }

// What is wrong with a rule line that the loader refused.
Kind RuleLineFault(std::string_view line, CTextEncoding encoding) {
  if (line.size() == 1) return Kind::kNoSeparator;
  const std::string_view content = line.substr(2);
  if (content.empty()) return Kind::kEmptyPattern;
  if (content.find(' ') == std::string_view::npos) return Kind::kNoSpaceAfterPattern;
  // The loader steps over a Shift_JIS lead byte and the byte after it
  // together, a space there too.
  return encoding == CTextEncoding::kCp932 ? Kind::kSpaceInCharacter : Kind::kRejected;
}

// Why the loader refused line `number`, which is not empty: empty lines load.
CModeFinding BadLine(std::string_view line, int number, CTextEncoding encoding) {
  const char kind = line[0];
  if (kind == ' ' || kind == '\t') return {number, Kind::kLeadingSpace};
  if (IsRuleKind(kind)) return {number, RuleLineFault(line, encoding)};
  if (IsKindLetter(kind)) return {number, Kind::kRejected};
  if (kind >= 'A' && kind <= 'Z') {
    const char lower = static_cast<char>(kind - 'A' + 'a');
    return {number, IsKindLetter(lower) ? Kind::kUpperCaseKind : Kind::kUnknownKind, std::string(1, kind)};
  }
  if (kind >= 'a' && kind <= 'z') return {number, Kind::kUnknownKind, std::string(1, kind)};
  const std::size_t length = EncodingInfo(encoding).CharacterLength(line);
  return {number, Kind::kNotAKind, std::string(line.substr(0, length))};
}

// Whether rule `rule`, where its pattern stands, always ends the search at
// that position: every outcome but a replacement by nothing does.
bool AlwaysEndsSearch(const CModeRule& rule) {
  for (std::size_t k = 0; k < rule.GetTexts().size(); ++k) {
    if (rule.GetActions()[k] == CModeRule::actionReplace && rule.GetTexts()[k].empty()) return false;
  }
  return true;
}

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The rules that an earlier rule's pattern, a prefix of theirs, always gets
// to first. In sorted order every pattern comes after the patterns that are
// prefixes of it, and the patterns between share those prefixes, so a stack
// of the chain of prefixes of the pattern at hand holds exactly the
// patterns that are its prefixes; each entry keeps the earliest rule among
// it and those below it that always ends the search.
void AddUnreachableRules(const std::vector<CModeRule>& rules, std::vector<CModeFinding>& findings) {
  struct CPattern {
    std::string_view pattern;
    std::size_t rule;
  };
  std::vector<CPattern> sorted;
  sorted.reserve(rules.size());
  for (std::size_t index = 0; index < rules.size(); ++index) sorted.push_back({rules[index].GetPattern(), index});
  std::sort(sorted.begin(), sorted.end(), [](const CPattern& a, const CPattern& b) { return a.pattern < b.pattern; });
  struct CPrefix {
    std::string_view pattern;
    std::size_t earliestEnding;  // a rule's index, or kNone
  };
  std::vector<CPrefix> chain;
  for (const auto& [pattern, index] : sorted) {
    while (!chain.empty() && !pattern.starts_with(chain.back().pattern)) chain.pop_back();
    const std::size_t earliest = chain.empty() ? kNone : chain.back().earliestEnding;
    if (earliest < index) {
      const CModeRule& earlier = rules[earliest];
      findings.push_back(
          {rules[index].GetLines().front(), Kind::kUnreachable, earlier.GetPattern(), earlier.GetLines().front()});
    }
    chain.push_back({pattern, AlwaysEndsSearch(rules[index]) ? std::min(earliest, index) : earliest});
  }
}

void AddLeftOutRules(const CMode& mode, CTextEncoding target, std::vector<CModeFinding>& findings) {
  for (const int line : ConvertMode(mode, target).leftOutLines) {
    findings.push_back({line, Kind::kNoForm, {}, 0, target});
  }
}

}  // namespace

bool StopsLoading(CModeFinding::Kind kind) { return kind != Kind::kUnreachable && kind != Kind::kNoForm; }

int CModeCheck::StopLine() const {
  const auto stop = std::find_if(findings.begin(), findings.end(),
                                 [](const CModeFinding& finding) { return StopsLoading(finding.kind); });
  return stop == findings.end() ? 0 : stop->line;
}

CModeCheck CheckModeText(std::string_view file, std::optional<CTextEncoding> target) {
  // Read as CModeFileParser::LoadFile reads it.
  std::string_view text = EndAtCtrlZ(file);
  CModeCheck check;
  check.encoding = DetectEncoding(text);
  check.unknownEncoding = check.encoding == CTextEncoding::kCp932 && !IsValidText(text, CTextEncoding::kCp932);
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());

  // The rules of every line the loader takes, bad lines passed over.
  CMode mode;
  mode.ClearRules();
  mode.SetEncoding(check.encoding);
  CModeFileParser parser(mode);
  CTextLines lines(text);
  std::string_view line;
  for (int number = 1; lines.Next(line); ++number) {
    if (!parser.ParseLine(line, number)) check.findings.push_back(BadLine(line, number, check.encoding));
  }

  AddUnreachableRules(ConvertMode(mode, target.value_or(check.encoding)).mode.GetRules(), check.findings);
  for (const CEncodingInfo& info : AllEncodings()) {
    if (!target || *target == info.encoding) AddLeftOutRules(mode, info.encoding, check.findings);
  }
  std::stable_sort(check.findings.begin(), check.findings.end(),
                   [](const CModeFinding& a, const CModeFinding& b) { return a.line < b.line; });
  return check;
}

CStatus CheckModeFile(const std::string& path, std::optional<CTextEncoding> target, CModeCheck& check) {
  if (path == CMode::kBuiltInPath) {
    check = CModeCheck();
    return {};
  }
  std::string bytes;
  if (CStatus read = ReadModeFile(path, bytes); !read.ok()) return read;
  check = CheckModeText(bytes, target);
  return {};
}

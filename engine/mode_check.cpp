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

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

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

// What a line that the loader takes may hold by mistake: a separator that
// drops a byte of the pattern, or a second space that makes the pattern one
// space (which the one-space pattern's lines write as three spaces).
void AddSlips(std::string_view line, int number, std::vector<CModeFinding>& findings) {
  if (line.size() < 2 || (line[0] != 'n' && !IsRuleKind(line[0]))) return;
  if (line[1] != ' ') findings.push_back({number, Kind::kSeparatorNotSpace});
  if (IsRuleKind(line[0]) && line.size() > 3 && line[2] == ' ' && line[3] != ' ') {
    findings.push_back({number, Kind::kLoneSpacePattern});
  }
}

// Whether rule `rule` may replace its pattern by nothing: the one outcome
// after which the search goes on at the same position, to the later rules,
// on the text as it then is.
bool MayReplaceByNothing(const CModeRule& rule) {
  for (std::size_t k = 0; k < rule.GetTexts().size(); ++k) {
    if (rule.GetActions()[k] == CModeRule::actionReplace && rule.GetTexts()[k].empty()) return true;
  }
  return false;
}

struct CPattern {
  std::string_view pattern;
  std::size_t rule;
};

// The rules' patterns in byte order, each with its rule's index.
std::vector<CPattern> SortedPatterns(const std::vector<CModeRule>& rules) {
  std::vector<CPattern> sorted;
  sorted.reserve(rules.size());
  for (std::size_t index = 0; index < rules.size(); ++index) sorted.push_back({rules[index].GetPattern(), index});
  std::sort(sorted.begin(), sorted.end(), [](const CPattern& a, const CPattern& b) { return a.pattern < b.pattern; });
  return sorted;
}

// The rules that an earlier rule always gets to first. Rule j is unreachable
// when an earlier rule i's pattern is a prefix of its own, rule i never
// replaces by nothing, and no rule between them may: then wherever rule j's
// pattern stands when rule j's turn comes, the text is as it was at rule i's
// turn, so rule i's pattern stood there, and rule i ended the search.
//
// In byte order every pattern comes after the patterns that are its
// prefixes, and the patterns between share those prefixes, so a stack of
// the chain of prefixes of the pattern at hand holds exactly the patterns
// that are its prefixes: no more of them than it has bytes.
void AddUnreachableRules(const std::vector<CModeRule>& rules, std::vector<CModeFinding>& findings) {
  std::vector<bool> replacesByNothing(rules.size());
  // For each rule, the first index after the last earlier rule that may
  // replace by nothing: the rules from there on see the text it is tried on.
  std::vector<std::size_t> sameTextFrom(rules.size());
  std::size_t from = 0;
  for (std::size_t index = 0; index < rules.size(); ++index) {
    sameTextFrom[index] = from;
    replacesByNothing[index] = MayReplaceByNothing(rules[index]);
    if (replacesByNothing[index]) from = index + 1;
  }

  std::vector<CPattern> chain;
  for (const CPattern& current : SortedPatterns(rules)) {
    while (!chain.empty() && !current.pattern.starts_with(chain.back().pattern)) chain.pop_back();
    std::size_t first = kNone;  // the first rule that ends the search before this one's turn
    for (const CPattern& prefix : chain) {
      if (prefix.rule >= sameTextFrom[current.rule] && prefix.rule < current.rule && !replacesByNothing[prefix.rule]) {
        first = std::min(first, prefix.rule);
      }
    }
    if (first != kNone) {
      const CModeRule& earlier = rules[first];
      findings.push_back({rules[current.rule].GetLines().front(), Kind::kUnreachable, earlier.GetPattern(),
                          earlier.GetLines().front()});
    }
    chain.push_back(current);
  }
}

void AddLeftOutRules(const CMode& mode, CTextEncoding target, std::vector<CModeFinding>& findings) {
  for (const int line : ConvertMode(mode, target).leftOutLines) {
    findings.push_back({line, Kind::kNoForm, {}, 0, target});
  }
}

}  // namespace

bool StopsLoading(CModeFinding::Kind kind) { return kind < Kind::kSeparatorNotSpace; }

int CModeCheck::StopLine() const {
  const auto stop = std::find_if(findings.begin(), findings.end(),
                                 [](const CModeFinding& finding) { return StopsLoading(finding.kind); });
  return stop == findings.end() ? 0 : stop->line;
}

CModeCheck CheckModeText(std::string_view file, std::optional<CTextEncoding> target) {
  // Read as CModeFileParser::LoadFile reads it: UTF-16 as its UTF-8 form.
  CModeCheck check;
  std::string utf8;
  if (const CTextEncoding detected = DetectEncoding(file); IsUtf16(detected)) {
    utf8 = ReadFileText(std::string(file), detected, /*endAtZero=*/false).text;
    file = utf8;
  }
  std::string_view text = EndAtCtrlZ(file);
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
    if (parser.ParseLine(line, number)) {
      AddSlips(line, number, check.findings);
    } else {
      check.findings.push_back(BadLine(line, number, check.encoding));
    }
  }

  AddUnreachableRules(ConvertMode(mode, target.value_or(check.encoding)).mode.GetRules(), check.findings);
  for (const CEncodingInfo& info : AllEncodings()) {
    // UTF-16 texts take the mode in UTF-8, which says it for them.
    if (!target && IsUtf16(info.encoding)) continue;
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
  if (const CTextEncoding detected = DetectEncoding(bytes); IsUtf16(detected)) {
    const CFileText read = ReadFileText(bytes, detected, /*endAtZero=*/false);
    if (read.badUnitAt) return CStatus::BadUtf16(path, *read.badUnitAt);
  }
  check = CheckModeText(bytes, target);
  return {};
}

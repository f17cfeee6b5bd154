// The candidate scanner may name positions where no rule applies, but must
// never pass over one where a rule does, in either block width, however the
// walk asks.
//
// Input: patterns, one a line, up to an empty line; then the text. The text's
// own bytes decide how far ahead each question reaches.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/mode.h"
#include "engine/pattern_filter.h"
#include "fuzz/fuzz_support.h"

namespace {

CMode ModeOfPatterns(std::string_view patterns) {
  CMode mode;
  mode.ClearRules();
  std::size_t start = 0;
  while (start < patterns.size() && mode.GetRules().size() < 64) {
    const std::size_t end = std::min(patterns.find('\n', start), patterns.size());
    // A pattern is never empty: a mode file cannot make one.
    if (end > start) {
      CModeRule rule;
      rule.SetPattern(std::string(patterns.substr(start, std::min<std::size_t>(end - start, 8))));
      rule.AddAlternative(CModeRule::actionReplace, "x");
      mode.AppendRule(rule);
    }
    start = end + 1;
  }
  return mode;
}

bool SomeRuleStandsAt(const CMode& mode, std::string_view text, std::size_t pos) {
  for (const CModeRule& rule : mode.GetRules()) {
    if (text.substr(pos).starts_with(rule.GetPattern())) return true;
  }
  return false;
}

void Check(const CMode& mode, std::string_view text, CCandidateScanner::Width width) {
  const CPatternFilter filter(mode.GetRules());
  CCandidateScanner scanner(filter, text, width);
  const std::size_t end = text.size() + 1;
  std::size_t from = 0;
  while (from < end) {
    const unsigned char reach = text.empty() ? 0 : static_cast<unsigned char>(text[from % text.size()]);
    const std::size_t to = std::min(end, from + 1 + reach);
    const std::size_t next = scanner.Next(from, to);
    if (next < from || next > to) fuzz_support::Fail("the candidate lies outside what was asked", "", "");
    for (std::size_t p = from; p < next; ++p) {
      if (SomeRuleStandsAt(mode, text, p)) {
        fuzz_support::Fail("a position where a rule stands was passed over", std::to_string(p),
                           std::to_string(next));
      }
    }
    // The walk goes on past the candidate, or from the limit it set.
    from = next + 1 + (reach & 3);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [patterns, text] =
      fuzz_support::SplitAtEmptyLine(std::string_view(reinterpret_cast<const char*>(data), size));
  const CMode mode = ModeOfPatterns(patterns);
  Check(mode, text.substr(0, 8192), CCandidateScanner::Width::kWidest);
  Check(mode, text.substr(0, 8192), CCandidateScanner::Width::kNarrow);
  return 0;
}

#include "engine/rule_index.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::size_t kPairs = 256 * 256;

// Up to this many rules, trying them all in turn costs less than looking up
// the few that may stand, as for the built-in mode. Past it, most places the
// scan stops at hold none of the rules, and trying each there costs more
// than the look-up (a mode of 13 rules ran 10 % slower with 16 here).
constexpr std::size_t kRulesTriedInTurn = 8;

// Fills a bucketed list: `keysOf(rule, add)` calls add(key) for every key a
// rule goes under. Rules are visited in order, so every bucket is ascending.
template <typename KeysOf>
void Fill(const std::vector<CModeRule>& rules, std::size_t buckets, KeysOf keysOf, std::vector<std::uint32_t>& starts,
          std::vector<std::uint32_t>& members) {
  starts.assign(buckets + 1, 0);
  for (std::size_t r = 0; r < rules.size(); ++r) keysOf(rules[r], [&](std::size_t key) { ++starts[key + 1]; });
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  members.resize(starts.back());
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  for (std::size_t r = 0; r < rules.size(); ++r) {
    keysOf(rules[r], [&](std::size_t key) { members[next[key]++] = static_cast<std::uint32_t>(r); });
  }
}

}  // namespace

CRuleIndex::CRuleIndex(const std::vector<CModeRule>& rules) {
  const bool anyEmpty =
      std::any_of(rules.begin(), rules.end(), [](const CModeRule& rule) { return rule.GetPattern().empty(); });
  if (rules.size() <= kRulesTriedInTurn || anyEmpty) {
    *this = AllRulesOf(rules);
    return;
  }
  Fill(
      rules, kPairs,
      [](const CModeRule& rule, auto add) {
        const std::string& pattern = rule.GetPattern();
        const std::size_t first = static_cast<unsigned char>(pattern[0]);
        if (pattern.size() >= 2) {
          add(first << 8 | static_cast<unsigned char>(pattern[1]));
        } else {
          for (std::size_t second = 0; second < 256; ++second) add(first << 8 | second);
        }
      },
      m_pairStarts, m_pairRules);
  Fill(
      rules, 256,
      [](const CModeRule& rule, auto add) {
        if (rule.GetPattern().size() == 1) add(static_cast<unsigned char>(rule.GetPattern()[0]));
      },
      m_singleStarts, m_singleRules);
}

CRuleIndex CRuleIndex::AllRulesOf(const std::vector<CModeRule>& rules) {
  std::vector<std::uint32_t> all(rules.size());
  std::iota(all.begin(), all.end(), 0u);
  return CRuleIndex(std::move(all));
}

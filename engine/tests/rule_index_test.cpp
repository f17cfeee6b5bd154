// The index must find, at every position and from every untried rule on,
// exactly the rule that trying the rules in turn finds: checked against that
// on random modes whose patterns share their first bytes, repeat, contain one
// another and are left without alternatives, small and large enough to fill
// many blocks of the trie.

#include "engine/rule_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::uint32_t FirstInTurn(const std::vector<CModeRule>& rules, std::string_view rest, std::uint32_t untried) {
  for (std::size_t r = untried; r < rules.size(); ++r) {
    if (!rules[r].GetTexts().empty() && rest.starts_with(rules[r].GetPattern())) return static_cast<std::uint32_t>(r);
  }
  return CRuleIndex::kNoRule;
}

// Rules over the bytes of `alphabet`: each pattern new, an earlier one again,
// one shortened or one lengthened; a few without alternatives.
std::vector<CModeRule> RandomRules(std::mt19937& random, const std::string& alphabet, std::size_t count,
                                   std::size_t longest) {
  std::vector<CModeRule> rules;
  for (std::size_t r = 0; r < count; ++r) {
    std::string pattern;
    const unsigned shape = random() % 8;
    if (shape == 0 && !rules.empty()) {
      pattern = rules[random() % rules.size()].GetPattern();
    } else if (shape == 1 && !rules.empty()) {
      pattern = rules[random() % rules.size()].GetPattern();
      pattern.resize(random() % (pattern.size() + 1));
    } else {
      if (shape == 2 && !rules.empty()) pattern = rules[random() % rules.size()].GetPattern();
      const std::size_t more = 1 + random() % longest;
      for (std::size_t i = 0; i < more; ++i) pattern += alphabet[random() % alphabet.size()];
    }
    CModeRule rule;
    rule.SetPattern(pattern);
    const std::size_t alternatives = random() % 12 == 0 ? 0 : 1 + random() % 3;
    for (std::size_t k = 0; k < alternatives; ++k) {
      rule.AddAlternative(static_cast<int>(random() % 4), std::to_string(r) + "/" + std::to_string(k));
    }
    rules.push_back(rule);
  }
  return rules;
}

void ExpectSameAsInTurn(const std::vector<CModeRule>& rules, const std::string& text) {
  const CRuleIndex index(rules);
  std::vector<std::uint32_t> untried = {0};
  for (std::size_t i = 1; i < 4; ++i) untried.push_back(static_cast<std::uint32_t>(rules.size() * i / 4));
  for (std::size_t p = 0; p <= text.size(); ++p) {
    const std::string_view rest = std::string_view(text).substr(p);
    for (const std::uint32_t from : untried) {
      const std::uint32_t expected = FirstInTurn(rules, rest, from);
      const CRuleIndex::Found found = index.FirstRuleAt(rules, rest, from);
      ASSERT_EQ(found.rule, expected) << rules.size() << " rules, position " << p << ", untried " << from;
      if (expected == CRuleIndex::kNoRule) continue;
      const CModeRule& rule = rules[expected];
      ASSERT_EQ(found.patternLength, rule.GetPattern().size());
      ASSERT_EQ(index.AlternativeCount(rules, found), rule.GetTexts().size());
      for (std::uint32_t k = 0; k < rule.GetTexts().size(); ++k) {
        const CRuleIndex::Alternative alternative = index.AlternativeOf(rules, found, k);
        ASSERT_EQ(alternative.text, rule.GetTexts()[k]);
        ASSERT_EQ(alternative.action, rule.GetActions()[k]);
      }
    }
  }
}

TEST(RuleIndex, FindsWhatTryingTheRulesInTurnFinds) {
  std::mt19937 random(20250101);
  const struct {
    std::string alphabet;
    std::size_t rules;
    std::size_t longest;
  } shapes[] = {
      {"ab", 12, 4},                    // few bytes: patterns contain one another
      {"\xE3\x81\x82", 300, 9},          // kana in UTF-8 share their first two bytes
      {"abc\x82\xA0", 2000, 8},          // more nodes than the open blocks hold
      {std::string("x\0y", 3), 40, 20},  // long tails past the last shared byte
  };
  for (const auto& shape : shapes) {
    for (int round = 0; round < 6; ++round) {
      const std::vector<CModeRule> rules = RandomRules(random, shape.alphabet, shape.rules, shape.longest);
      std::string text;
      while (text.size() < 300) {
        text += random() % 2 ? rules[random() % rules.size()].GetPattern()
                             : std::string(1, shape.alphabet[random() % shape.alphabet.size()]);
      }
      ExpectSameAsInTurn(rules, text);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(RuleIndex, AnEmptyPatternStandsEverywhereInItsTurn) {
  std::vector<CModeRule> rules(10);
  for (std::size_t r = 0; r < rules.size(); ++r) {
    rules[r].SetPattern(r == 5 ? "" : std::string(r + 1, 'a'));
    rules[r].AddAlternative(CModeRule::actionReplace, "x");
  }
  ExpectSameAsInTurn(rules, "aaab aaaaaaaaaaaa b");
}

}  // namespace

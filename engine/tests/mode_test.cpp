// A mode's rules as the loader and the pass see them: FindRule's first rule
// of each pattern however the rules were added, and copies that share the
// rules but never each other's changes.

#include "engine/mode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CModeRule RuleOf(const std::string& pattern, const std::string& text) {
  CModeRule rule;
  rule.SetPattern(pattern);
  rule.AddAlternative(CModeRule::actionReplace, text);
  return rule;
}

// Rules appended before the first look-up and after it, past several sizes
// of the table, patterns repeating; then cleared.
TEST(Mode, FindRuleGivesTheFirstRuleOfEachPattern) {
  CMode mode;
  mode.ClearRules();
  for (int i = 0; i < 1500; ++i) mode.AppendRule(RuleOf("p" + std::to_string(i % 1000), "x"));
  EXPECT_EQ(mode.FindRule("p5"), 5);
  EXPECT_EQ(mode.FindRule("p999"), 999);
  for (int i = 1500; i < 3000; ++i) mode.AppendRule(RuleOf("p" + std::to_string(i % 2000), "x"));
  EXPECT_EQ(mode.FindRule("p5"), 5);
  EXPECT_EQ(mode.FindRule("p1999"), 1999);
  EXPECT_EQ(mode.FindRule("p2000"), -1);
  EXPECT_EQ(mode.FindRule("p"), -1);
  mode.ClearRules();
  EXPECT_EQ(mode.FindRule("p5"), -1);
  mode.AppendRule(RuleOf("p5", "x"));
  EXPECT_EQ(mode.FindRule("p5"), 0);
}

TEST(Mode, ACopyKeepsItsRulesWhicheverOfThemChanges) {
  CMode original;
  original.ClearRules();
  for (const char* pattern : {"a", "b", "c"}) original.AppendRule(RuleOf(pattern, "x"));
  CMode copy = original;
  copy.AppendRule(RuleOf("d", "y"));
  original.AddAlternative(0, CModeRule::actionInsertBefore, "z");
  ASSERT_EQ(original.GetRules().size(), 3u);
  ASSERT_EQ(copy.GetRules().size(), 4u);
  EXPECT_EQ(original.GetRules()[0].GetTexts().size(), 2u);
  EXPECT_EQ(copy.GetRules()[0].GetTexts().size(), 1u);
  EXPECT_EQ(original.FindRule("d"), -1);
  EXPECT_EQ(copy.FindRule("d"), 3);

  const CMode before = original;
  original.ClearRules();
  EXPECT_EQ(before.GetRules().size(), 3u);
  EXPECT_EQ(before.FindRule("c"), 2);
}

// A copy made after its source looked rules up, and one assigned over a mode
// that had: each finds its own rules, old and new.
TEST(Mode, ACopyOfAModeThatLookedRulesUpFindsItsOwnRules) {
  CMode original;
  original.ClearRules();
  for (int i = 0; i < 40; ++i) original.AppendRule(RuleOf("p" + std::to_string(i), "x"));
  ASSERT_EQ(original.FindRule("p7"), 7);
  CMode copy = original;
  copy.AppendRule(RuleOf("q", "y"));
  original.AppendRule(RuleOf("r", "z"));
  EXPECT_EQ(copy.FindRule("p39"), 39);
  EXPECT_EQ(copy.FindRule("q"), 40);
  EXPECT_EQ(copy.FindRule("r"), -1);
  EXPECT_EQ(original.FindRule("r"), 40);
  EXPECT_EQ(original.FindRule("q"), -1);

  CMode assigned;
  ASSERT_GE(assigned.FindRule("\x81\x42"), 0);  // the built-in 。
  assigned = copy;
  EXPECT_EQ(assigned.FindRule("q"), 40);
  EXPECT_EQ(assigned.FindRule("\x81\x42"), -1);
}

}  // namespace

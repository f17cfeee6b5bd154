#include "engine/mode_rule.h"

#include <gtest/gtest.h>

namespace {

TEST(ModeRule, AddAlternativeClampsTheActionIntoTheFourCodes) {
  const struct {
    int given;
    int stored;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {7, 3}};
  for (const auto& c : cases) {
    CModeRule rule;
    rule.AddAlternative(c.given, "x");
    ASSERT_EQ(rule.GetActions().size(), 1u);
    EXPECT_EQ(rule.GetActions()[0], c.stored) << "action " << c.given;
  }
}

TEST(ModeRule, AlternativesKeepTheOrderOfAdding) {
  CModeRule rule;
  rule.AddAlternative(0, "first");
  rule.AddAlternative(1, "second");
  rule.AddAlternative(3, "third");
  ASSERT_EQ(rule.GetTexts().size(), 3u);
  ASSERT_EQ(rule.GetActions().size(), 3u);
  EXPECT_EQ(rule.GetTexts()[1], "second");
  EXPECT_EQ(rule.GetActions()[1], 1);
}

TEST(ModeRule, CopiesAreDeepAndAssignmentReplacesEverything) {
  CModeRule source;
  source.SetPattern("p");
  source.AddAlternative(0, "a");
  source.AddAlternative(1, "b");

  CModeRule copy = source;
  copy.AddAlternative(2, "c");
  copy.SetPattern("q");
  EXPECT_EQ(source.GetTexts().size(), 2u);
  EXPECT_EQ(source.GetPattern(), "p");

  CModeRule target;
  for (int i = 0; i < 5; ++i) target.AddAlternative(3, "old");
  target = source;
  EXPECT_EQ(target.GetTexts(), source.GetTexts());
  EXPECT_EQ(target.GetActions(), source.GetActions());
  EXPECT_EQ(target.GetPattern(), "p");

  CModeRule& self = target;
  target = self;
  EXPECT_EQ(target.GetTexts().size(), 2u);
}

}  // namespace

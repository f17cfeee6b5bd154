/*
 * Checks how CModeRule stores its alternatives, each a text with an action code and a line number,
 * read back through three getters whose vectors run in parallel by index. The tests first add
 * alternatives and compare what the getters return, then copy, assign and move rules and change
 * one side to see that the other stays as it was. Each test builds its own rules, so the tests
 * share no state and can run in any order.
 */
#include "engine/mode_rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(ModeRule, AddAlternativeClampsTheActionIntoTheFourCodes) {
  // Values below 0 become 0 and values above 3 become 3, so -5 is stored as 0 and 7 as 3, while 0
  // to 3 pass unchanged.
  const struct {
    int given;
    int stored;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {7, 3}};
  for (const auto& c : cases) {
    CModeRule rule;
    rule.AddAlternative(c.given, "x");
    // The size is asserted first because indexing an empty vector on the next line would be
    // undefined behaviour.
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

// A rule holds a first alternative itself and moves it to arrays when a
// second comes, or when room is made for more: each alternative keeps its
// text, action and line through the move.
TEST(ModeRule, EveryAlternativeKeepsItsTextActionAndLineAsMoreCome) {
  const struct {
    std::size_t roomBefore;  // made before the first alternative
    std::size_t roomAfter;   // made after it
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {0, 3}, {5, 0}};
  for (const auto& c : cases) {
    // A count of 1 never adds a second alternative, so it checks the first one on its own; 2 to 4
    // add more after it.
    for (int count = 1; count <= 4; ++count) {
      CModeRule rule;
      rule.ReserveAlternatives(c.roomBefore);
      rule.AddAlternative(1, "first alternative, too long to be kept in a string itself", 10);
      rule.ReserveAlternatives(c.roomAfter);
      std::vector<std::string> texts = {"first alternative, too long to be kept in a string itself"};
      std::vector<std::int32_t> actions = {1};
      std::vector<int> lines = {10};
      for (int k = 1; k < count; ++k) {
        rule.AddAlternative(k % 4, "t" + std::to_string(k), 10 + k);
        texts.push_back("t" + std::to_string(k));
        actions.push_back(k % 4);
        lines.push_back(10 + k);
      }
      const std::string where = std::to_string(c.roomBefore) + "/" + std::to_string(c.roomAfter) + " with " +
                                std::to_string(count);
      EXPECT_EQ(rule.GetTexts(), texts) << where;
      EXPECT_EQ(rule.GetActions(), actions) << where;
      EXPECT_EQ(rule.GetLines(), lines) << where;
    }
  }
  const CModeRule none;
  EXPECT_TRUE(none.GetTexts().empty());
  EXPECT_TRUE(none.GetActions().empty());
  EXPECT_TRUE(none.GetLines().empty());
}

// Of one alternative and of several, either way round.
TEST(ModeRule, CopiesOfEitherSizeAreDeep) {
  CModeRule one;
  one.AddAlternative(0, "only", 1);
  CModeRule several;
  several.AddAlternative(1, "a", 2);
  several.AddAlternative(2, "b", 3);

  CModeRule copy = one;
  copy.AddAlternative(3, "more", 4);
  EXPECT_EQ(one.GetTexts(), std::vector<std::string>{"only"});
  EXPECT_EQ(copy.GetTexts(), (std::vector<std::string>{"only", "more"}));

  // The target goes from two alternatives to one and back to two, so leftovers of the longer state
  // would show in the comparisons.
  CModeRule target = several;
  target = one;
  EXPECT_EQ(target.GetTexts(), std::vector<std::string>{"only"});
  EXPECT_EQ(target.GetLines(), std::vector<int>{1});
  target = several;
  EXPECT_EQ(target.GetTexts(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(target.GetActions(), (std::vector<std::int32_t>{1, 2}));
  target.AddAlternative(0, "c");
  // The source must still hold exactly its two alternatives here, since it is moved from below and
  // compared again.
  EXPECT_EQ(several.GetTexts().size(), 2u);

  // Moved from, either size is left without alternatives, ready for new ones.
  CModeRule moved = std::move(one);
  CModeRule movedOver;
  movedOver = std::move(several);
  EXPECT_EQ(moved.GetTexts(), std::vector<std::string>{"only"});
  EXPECT_EQ(movedOver.GetTexts(), (std::vector<std::string>{"a", "b"}));
  // The standard leaves a moved-from string or vector valid but unspecified; this loop holds
  // CModeRule to the stricter result of being empty.
  for (CModeRule* left : {&one, &several}) {
    EXPECT_TRUE(left->GetTexts().empty());
    left->AddAlternative(2, "new", 9);
    EXPECT_EQ(left->GetTexts(), std::vector<std::string>{"new"});
    EXPECT_EQ(left->GetLines(), std::vector<int>{9});
  }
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
  // Five old alternatives against the source's two: an assignment that appended or overwrote only
  // the front would leave some behind.
  for (int i = 0; i < 5; ++i) target.AddAlternative(3, "old");
  target = source;
  EXPECT_EQ(target.GetTexts(), source.GetTexts());
  EXPECT_EQ(target.GetActions(), source.GetActions());
  EXPECT_EQ(target.GetPattern(), "p");

  // The reference names the target itself, so an assignment that cleared its destination before
  // reading the source would lose both alternatives.
  CModeRule& self = target;
  target = self;
  EXPECT_EQ(target.GetTexts().size(), 2u);
}

}  // namespace

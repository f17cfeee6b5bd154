/*
 * Holds CMode::ApplyAt to its behaviour by feeding it scripted random numbers, then checking the
 * returned step, the changed text and often that no number is left over. The first number is
 * weighed against the percentage and decides whether rules are tried; each rule that then applies
 * takes one more to pick its alternative. The length of a script therefore says how many rules a
 * case expects to apply, and a change in the number or order of draws shows up here. The mode is
 * either a new CMode with its built-in rules or one made by ModeOf.
 */
#include <gtest/gtest.h>

#include "engine/mode.h"
#include "testing/cp932.h"
#include "testing/engine_fakes.h"

namespace {

using testing_cp932::Sjis;

CMode ModeOf(std::initializer_list<std::pair<std::string, std::vector<std::pair<int, std::string>>>> rules) {
  CMode mode;
  // A new CMode already holds the built-in rules, which would otherwise stand ahead of the ones
  // given here.
  mode.ClearRules();
  for (const auto& [pattern, alternatives] : rules) {
    CModeRule rule;
    rule.SetPattern(pattern);
    for (const auto& [action, text] : alternatives) rule.AddAlternative(action, text);
    mode.AppendRule(rule);
  }
  return mode;
}

struct BuiltInCase {
  const char* text;  // UTF-8
  // A byte offset into the CP932 text, where a kana takes two bytes: 2 is the second character of
  // "あます。".
  int pos;
  int alternativeDraw;  // the second draw; -1 when none is expected
  const char* after;    // UTF-8
  // The bytes to move on by, counting the pattern where it stays: "（笑）" (6 bytes) put before "。"
  // (2) gives 8.
  int result;
};

TEST(ApplyAt, BuiltInRulesAtPercentage100) {
  const BuiltInCase cases[] = {
      {"ます。", 0, 0, "ません。", 8},
      {"です。", 0, 0, "ではありません。", 16},
      {"。", 0, 0, "（笑）。", 8},
      {"。", 0, 1, "、やっほー。", 12},
      {"。", 0, 2, "......。", 8},
      {"。", 0, 3, "ね？", 4},
      {"。", 0, 32767, "ね？", 4},  // 32767 % 4 == 3
      {"、", 0, 0, "（涙）、", 8},
      {"、", 0, 1, "(^_^;)、", 8},
      {"、", 0, 2, "、なんと", 8},
      {"、", 0, 3, "だね、", 6},
      {"なので、", 0, 0, "というのは嘘なので、", 20},
      {"だから、", 0, 0, "ゆえに、", 8},
      {"ます", 0, -1, "ます", 0},     // only the pattern's first four bytes
      {"ます。", 6, -1, "ます。", 0},  // the position past the end
      {"あます。", 2, 0, "あません。", 8},
  };
  const CMode mode;
  for (const BuiltInCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
    std::string text = Sjis(c.text);
    // A case without a second draw scripts only the percentage draw, since no rule is to apply.
    CScriptedRandom random = c.alternativeDraw < 0 ? CScriptedRandom{0} : CScriptedRandom{0, c.alternativeDraw};
    EXPECT_EQ(mode.ApplyAt(text, c.pos, 100, random), c.result);
    EXPECT_EQ(text, Sjis(c.after));
    EXPECT_EQ(random.Left(), 0u);
  }
}

TEST(ApplyAt, PatternsMatchBytesRegardlessOfCharacterBoundaries) {
  // "＝A" is 81 81 41; at position 1 the bytes 81 41 are the pattern "、".
  std::string text = "\x81\x81\x41";
  CScriptedRandom random{0, 0};
  // The step is the 6 bytes inserted plus the 2 of the pattern; the byte before position 1 is
  // neither counted nor changed.
  EXPECT_EQ(CMode().ApplyAt(text, 1, 100, random), 8);
  EXPECT_EQ(text, "\x81" + Sjis("（涙）") + "\x81\x41");
}

// The draw passes when its remainder is below the percentage: at 5, a draw of 104 leaves 4 and
// passes, while 105 leaves 5 and fails. At 0 even a draw of 0 fails.
TEST(ApplyAt, ThePercentageDrawComesFirstAndDecidesByItsValueModulo100) {
  const struct {
    int draw;
    int percentage;
    bool passes;
  } cases[] = {{0, 0, false},  {99, 100, true}, {32767, 100, true}, {4, 5, true}, {5, 5, false},
               {104, 5, true}, {105, 5, false}, {49, 50, true},     {50, 50, false}};
  const CMode mode = ModeOf({{"x", {{0, "yy"}}}});
  for (const auto& c : cases) {
    std::string text = "x";
    CScriptedRandom random = c.passes ? CScriptedRandom{c.draw, 0} : CScriptedRandom{c.draw};
    EXPECT_EQ(mode.ApplyAt(text, 0, c.percentage, random), c.passes ? 2 : 0)
        << "draw " << c.draw << " at " << c.percentage;
    EXPECT_EQ(text, c.passes ? "yy" : "x");
    EXPECT_EQ(random.Left(), 0u);
  }
}

// The pattern "bc" stands at position 1 of "abcd". A replacement reports the length of its text
// (3), an insertion that length plus the pattern's (3 + 2), and a deletion -1, whatever text it
// carries.
TEST(ApplyAt, EachActionChangesTheTextAndReportsHowFarToMoveOn) {
  const struct {
    int action;
    const char* altText;
    const char* after;
    int result;
  } cases[] = {
      {CModeRule::actionReplace, "XYZ", "aXYZd", 3},
      {CModeRule::actionInsertBefore, "XYZ", "aXYZbcd", 5},
      {CModeRule::actionInsertAfter, "XYZ", "abcXYZd", 5},
      {CModeRule::actionDelete, "unused", "ad", -1},
      {CModeRule::actionInsertBefore, "", "abcd", 2},  // an empty insertion changes nothing
      {CModeRule::actionInsertAfter, "", "abcd", 2},
  };
  for (const auto& c : cases) {
    const CMode mode = ModeOf({{"bc", {{c.action, c.altText}}}});
    std::string text = "abcd";
    CScriptedRandom random{0, 0};
    EXPECT_EQ(mode.ApplyAt(text, 1, 100, random), c.result) << "action " << c.action;
    EXPECT_EQ(text, c.after) << "action " << c.action;
  }
}

TEST(ApplyAt, TheFirstMatchingRuleWinsAndTheAlternativeIsTheDrawModuloTheirNumber) {
  // Both patterns stand at the start of "abc", so the order of the rules alone decides between
  // them.
  const CMode mode = ModeOf({{"ab", {{0, "1"}, {0, "2"}, {0, "3"}}}, {"a", {{0, "never"}}}});
  std::string text = "abc";
  CScriptedRandom random{0, 7};  // 7 % 3 == 1
  EXPECT_EQ(mode.ApplyAt(text, 0, 100, random), 1);
  EXPECT_EQ(text, "2c");
  EXPECT_EQ(random.Left(), 0u);
}

TEST(ApplyAt, DrawsOnlyWhereARuleApplies) {
  {
    const CMode empty = ModeOf({});
    std::string text = "abc";
    CScriptedRandom random{0};
    EXPECT_EQ(empty.ApplyAt(text, 0, 100, random), 0);
    // The percentage draw is made even for a mode that has no rules.
    EXPECT_EQ(random.Drawn(), 1);
  }
  {
    // A matching rule without alternatives is passed over without a draw.
    const CMode mode = ModeOf({{"a", {}}, {"b", {{0, "y"}}}, {"a", {{1, "<"}}}});
    std::string text = "ab";
    CScriptedRandom random{0, 0};
    // The third rule applies: "<" and the "a" it goes before make 2. The two scripted draws are
    // the percentage's and this rule's.
    EXPECT_EQ(mode.ApplyAt(text, 0, 100, random), 2);
    EXPECT_EQ(text, "<ab");
    EXPECT_EQ(random.Left(), 0u);
  }
}

// After an empty replacement the search goes on at the same position with the rules that follow,
// each applied rule taking its own draw.
TEST(ApplyAt, AReplacementByAnEmptyTextLetsTheLaterRulesTryTheChangedText) {
  const CMode mode = ModeOf({{"ab", {{0, ""}}}, {"ab", {{0, "gone: the text now starts with cd"}}},
                             {"cd", {{1, "X"}}}});
  {
    std::string text = "abcd";
    CScriptedRandom random{0, 0, 0};
    // Removing "ab" leaves "cd", which the second rule no longer matches; the third puts "X"
    // before it, so the step is 1 + 2.
    EXPECT_EQ(mode.ApplyAt(text, 0, 100, random), 3);
    EXPECT_EQ(text, "Xcd");
    EXPECT_EQ(random.Left(), 0u);
  }
  {
    std::string text = "abzz";
    CScriptedRandom random{0, 0};
    // A result of 0 does not mean that the text is unchanged: here "ab" is gone and no later rule
    // matched "zz".
    EXPECT_EQ(mode.ApplyAt(text, 0, 100, random), 0);
    EXPECT_EQ(text, "zz");
    EXPECT_EQ(random.Left(), 0u);
  }
  {
    // Two empty replacements in a row, then nothing: both patterns go.
    const CMode twice = ModeOf({{"a", {{0, ""}}}, {"b", {{0, ""}}}});
    std::string text = "abc";
    CScriptedRandom random{0, 0, 0};
    EXPECT_EQ(twice.ApplyAt(text, 0, 100, random), 0);
    EXPECT_EQ(text, "c");
  }
}

TEST(ApplyAt, APositionOutsideTheTextMatchesNothingAfterOneDraw) {
  const CMode mode = ModeOf({{"a", {{0, "b"}}}});
  // The text is one byte long, so 2 and 100 lie past its end and -1 before its start.
  for (int pos : {-1, 2, 100}) {
    std::string text = "a";
    CScriptedRandom random{0};
    EXPECT_EQ(mode.ApplyAt(text, pos, 100, random), 0);
    EXPECT_EQ(text, "a");
  }
}

}  // namespace

/*
 * Pins down the built-in mode by comparing its name, rules, actions and texts with a table written
 * in UTF-8 and converted to CP932. ExpectBuiltIn makes that comparison both for a new CMode and
 * for one that went back to the built-in rules after loading a file. The other tests cover looking
 * up a rule by its pattern and the independence of copies.
 */
#include <gtest/gtest.h>

#include "engine/mode.h"
#include "engine/mode_file.h"
#include "testing/cp932.h"
#include "testing/engine_fakes.h"
#include "testing/temp_dir.h"

namespace {

using testing_cp932::Sjis;

struct Alternative {
  int action;
  const char* text;  // UTF-8
};

struct Rule {
  const char* pattern;  // UTF-8
  std::vector<Alternative> alternatives;
};

// The built-in mode as a person reads it, converted by an independent codec.
const std::vector<Rule> kExpectedRules = {
    {"ます。", {{0, "ません。"}}},
    {"です。", {{0, "ではありません。"}}},
    {"。", {{1, "（笑）"}, {1, "、やっほー"}, {1, "......"}, {0, "ね？"}}},
    {"、", {{1, "（涙）"}, {1, "(^_^;)"}, {2, "なんと"}, {1, "だね"}}},
    {"なので、", {{1, "というのは嘘"}}},
    {"だから、", {{0, "ゆえに、"}}},
};

// The sizes are asserted before the loops index by them. A failed ASSERT leaves only this
// function, so the calling test still runs on.
void ExpectBuiltIn(const CMode& mode) {
  EXPECT_EQ(mode.GetPath(), "????");
  EXPECT_EQ(mode.GetName(), Sjis("変わらぬ笑顔"));
  ASSERT_EQ(mode.GetRules().size(), kExpectedRules.size());
  for (std::size_t i = 0; i < kExpectedRules.size(); ++i) {
    const CModeRule& rule = mode.GetRules()[i];
    const Rule& expected = kExpectedRules[i];
    EXPECT_EQ(rule.GetPattern(), Sjis(expected.pattern)) << "rule " << i;
    ASSERT_EQ(rule.GetTexts().size(), expected.alternatives.size()) << "rule " << i;
    ASSERT_EQ(rule.GetActions().size(), expected.alternatives.size()) << "rule " << i;
    for (std::size_t k = 0; k < expected.alternatives.size(); ++k) {
      EXPECT_EQ(rule.GetActions()[k], expected.alternatives[k].action) << "rule " << i << " alt " << k;
      EXPECT_EQ(rule.GetTexts()[k], Sjis(expected.alternatives[k].text)) << "rule " << i << " alt " << k;
    }
  }
}

TEST(BuiltInMode, ANewModeHoldsTheSixRulesAsACp932CodecWritesThem) {
  ExpectBuiltIn(CMode());
  // The byte counts the rest of the system relies on.
  const CMode mode;
  EXPECT_EQ(mode.GetRules()[2].GetPattern(), "\x81\x42");
  EXPECT_EQ(mode.GetRules()[3].GetPattern(), "\x81\x41");
  // "ではありません。" is eight characters of two bytes each; "、やっほー" below is five, hence 10.
  EXPECT_EQ(mode.GetRules()[1].GetTexts()[0].size(), 16u);
  EXPECT_EQ(mode.GetRules()[2].GetTexts()[1].size(), 10u);
}

TEST(BuiltInMode, LoadBuiltInReplacesAFileModeAndIsIdempotent) {
  CTempDir dir;
  CMode mode;
  ASSERT_TRUE(mode.LoadFile(dir.Write("m.txt", "n other\nr x y\nr z w\n")).ok());
  // Shows that the file's two rules took the place of the six, so that the reload below has
  // something to undo.
  ASSERT_EQ(mode.GetRules().size(), 2u);
  mode.LoadBuiltIn();
  ExpectBuiltIn(mode);
  mode.LoadBuiltIn();
  ExpectBuiltIn(mode);
}

TEST(BuiltInMode, FindRuleMatchesWholePatternsOnly) {
  const CMode mode;
  EXPECT_EQ(mode.FindRule(Sjis("、")), 3);
  EXPECT_EQ(mode.FindRule(Sjis("。")), 2);
  // This is only the beginning of the fifth rule's pattern, which ends in "、", so it is not found.
  EXPECT_EQ(mode.FindRule(Sjis("なので")), -1);
  EXPECT_EQ(mode.FindRule(""), -1);
}

TEST(BuiltInMode, CopiesOfAModeAreIndependent) {
  CMode original;
  CMode copy = original;
  // Changes both the rules and the name of the copy, as the original must keep each of them.
  copy.ClearRules();
  copy.SetName("x");
  EXPECT_EQ(original.GetRules().size(), 6u);
  EXPECT_EQ(original.GetName(), Sjis("変わらぬ笑顔"));
}

}  // namespace

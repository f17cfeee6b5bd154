// A mode written in its document's encoding.

#include <gtest/gtest.h>

#include "engine/mode_conversion.h"
#include "engine/mode_messages.h"
#include "testing/cp932.h"
#include "testing/engine_fakes.h"

namespace {

using testing_cp932::Sjis;
using testing_cp932::Utf8;

TEST(ConvertMode, TheBuiltInModeGoesToUtf8Whole) {
  const CMode builtIn;
  const CModeForEncoding converted = ConvertMode(builtIn, CTextEncoding::kUtf8);
  EXPECT_TRUE(converted.leftOutLines.empty());
  EXPECT_EQ(converted.mode.GetEncoding(), CTextEncoding::kUtf8);
  EXPECT_EQ(converted.mode.GetName(), "変わらぬ笑顔");
  ASSERT_EQ(converted.mode.GetRules().size(), builtIn.GetRules().size());
  for (std::size_t r = 0; r < builtIn.GetRules().size(); ++r) {
    const CModeRule& from = builtIn.GetRules()[r];
    const CModeRule& to = converted.mode.GetRules()[r];
    EXPECT_EQ(to.GetPattern(), Utf8(from.GetPattern()));
    EXPECT_EQ(to.GetActions(), from.GetActions());
    ASSERT_EQ(to.GetTexts().size(), from.GetTexts().size());
    for (std::size_t k = 0; k < from.GetTexts().size(); ++k) EXPECT_EQ(to.GetTexts()[k], Utf8(from.GetTexts()[k]));
  }
}

TEST(ConvertMode, InItsOwnEncodingAModeStaysAsItIsButForPiecesOfUtf8Characters) {
  // CP932 is matched byte by byte: even a pair that is no character stays
  // (a lead byte takes the space after it with it).
  const CMode cp932 = ModeOfLines(CTextEncoding::kCp932, {"r \x81  x", "b " + Sjis("。 （笑）")});
  EXPECT_EQ(ConvertMode(cp932, CTextEncoding::kCp932).mode.GetRules().size(), 2u);
  EXPECT_TRUE(ConvertMode(cp932, CTextEncoding::kCp932).leftOutLines.empty());
  // In UTF-8 a rule must not cut a character: the rest of "あ" after a lost
  // first byte goes.
  const CMode utf8 = ModeOfLines(CTextEncoding::kUtf8, {"rあx y", "b 。 （笑）"});
  const CModeForEncoding kept = ConvertMode(utf8, CTextEncoding::kUtf8);
  ASSERT_EQ(kept.mode.GetRules().size(), 1u);
  EXPECT_EQ(kept.mode.GetRules()[0].GetPattern(), "。");
  EXPECT_EQ(kept.leftOutLines, std::vector<int>{1});
  // The unused text of a deletion that is not whole characters is emptied,
  // the rule kept.
  const CMode deletion = ModeOfLines(CTextEncoding::kUtf8, {"d ね \xE3\x81", "b 。 （笑）"});
  const CModeForEncoding emptied = ConvertMode(deletion, CTextEncoding::kUtf8);
  ASSERT_EQ(emptied.mode.GetRules().size(), 2u);
  EXPECT_EQ(emptied.mode.GetRules()[0].GetTexts()[0], "");
  EXPECT_EQ(emptied.mode.GetRules()[1].GetTexts()[0], "（笑）");
}

// A character cut in two between a pattern and its text, or between two
// texts of a rule, is no character, in a mode of a few rules and in one of
// many (whose strings are checked many at a time): wherever the rule stands,
// it alone is left out.
TEST(ConvertMode, InUtf8ACharacterSplitBetweenTwoStringsIsNoCharacter) {
  const std::vector<std::vector<std::string>> splits = {
      {"r x\xE3\x81 \x82y"},                // あ: two bytes end the pattern, one begins the text
      {"b x \xE3\x81", "a x \x82\xE3\x81\x82"},  // the same across the two texts of a rule
  };
  for (const std::size_t before : {std::size_t{0}, std::size_t{3}, std::size_t{4000}}) {
    for (const std::vector<std::string>& split : splits) {
      std::vector<std::string> lines;
      for (std::size_t i = 0; i < before; ++i) lines.push_back("r い" + std::to_string(i) + " うえおかきくけこ");
      lines.insert(lines.end(), split.begin(), split.end());
      lines.push_back("r 。 ！");
      const CModeForEncoding converted = ConvertMode(ModeOfLines(CTextEncoding::kUtf8, lines), CTextEncoding::kUtf8);
      std::vector<int> leftOut;
      for (std::size_t k = 0; k < split.size(); ++k) leftOut.push_back(static_cast<int>(before + k + 1));
      EXPECT_EQ(converted.leftOutLines, leftOut) << before << " rules before " << split[0];
      ASSERT_EQ(converted.mode.GetRules().size(), before + 1) << before << " rules before " << split[0];
      EXPECT_EQ(converted.mode.GetRules().back().GetPattern(), "。");
    }
  }
}

TEST(ConvertMode, ARuleWithoutAFormInTheTargetIsLeftOutWhole) {
  const CMode utf8 = ModeOfLines(CTextEncoding::kUtf8, {
                                                      "r ます。 ません。",
                                                      "r 😀 笑",       // line 2: the pattern has no form
                                                      "r です。 でした。",
                                                      "b です。 🙂",   // line 4: a text of line 3's rule has none
                                                      "d ね 😀",       // a deletion's text is never used
                                                      "a 、 〜",       // U+301C is written as 81 60
                                                  });
  const CModeForEncoding converted = ConvertMode(utf8, CTextEncoding::kCp932);
  EXPECT_EQ(converted.leftOutLines, (std::vector<int>{2, 3, 4}));
  const std::vector<CModeRule>& rules = converted.mode.GetRules();
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].GetPattern(), Sjis("ます。"));
  EXPECT_EQ(rules[0].GetTexts()[0], Sjis("ません。"));
  EXPECT_EQ(rules[1].GetPattern(), Sjis("ね"));
  EXPECT_EQ(rules[1].GetTexts()[0], "");
  EXPECT_EQ(rules[1].GetActions()[0], CModeRule::actionDelete);
  EXPECT_EQ(rules[2].GetTexts()[0], "\x81\x60");
  EXPECT_EQ(rules[2].GetLines(), std::vector<int>{6});

  const CMode cp932 = ModeOfLines(CTextEncoding::kCp932, {"r \x82  x", "r " + Sjis("。") + " \xFF", "r a b"});
  EXPECT_EQ(ConvertMode(cp932, CTextEncoding::kUtf8).leftOutLines, (std::vector<int>{1, 2}));
  EXPECT_EQ(LeftOutRulesMessage({1, 2}, CTextEncoding::kUtf8), "第1行、第2行の規則は UTF-8 の文字にできないため使いません。");
}

}  // namespace

// The candidate scanner may report positions where no rule applies, but must
// never pass over one where a rule does. Checked in both block widths, since
// a machine runs only one of them in the pass, and with patterns longer than
// the window of bytes it compares some of.

#include "engine/pattern_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/mode.h"

namespace {

using Width = CCandidateScanner::Width;

CMode ModeOf(const std::vector<std::string>& patterns) {
  CMode mode;
  mode.ClearRules();
  for (const std::string& pattern : patterns) {
    CModeRule rule;
    rule.SetPattern(pattern);
    rule.AddAlternative(CModeRule::actionReplace, "x");
    mode.AppendRule(rule);
  }
  return mode;
}

bool SomeRuleStandsAt(const CMode& mode, std::string_view text, std::size_t pos) {
  for (const CModeRule& rule : mode.GetRules()) {
    if (!rule.GetTexts().empty() && text.substr(pos).starts_with(rule.GetPattern())) return true;
  }
  return false;
}

// Asks for the next candidate from every position in turn, each time up to
// a limit drawn from `random`, and checks the answer against the rules.
void ExpectNoApplicablePositionPassedOver(const CMode& mode, const std::string& text, Width width,
                                          std::mt19937& random) {
  const CPatternFilter filter(mode.GetRules());
  CCandidateScanner scanner(filter, text, width);
  const std::size_t end = text.size() + 1;
  for (std::size_t from = 0; from < end; ++from) {
    const std::size_t to = from + 1 + random() % (end - from);
    const std::size_t next = scanner.Next(from, to);
    ASSERT_GE(next, from);
    ASSERT_LE(next, to);
    for (std::size_t p = from; p < next; ++p) {
      ASSERT_FALSE(SomeRuleStandsAt(mode, text, p))
          << "position " << p << " passed over (asked from " << from << " to " << to << ", width "
          << (width == Width::kNarrow ? 16 : 32) << ") in \"" << text << "\"";
    }
  }
}

TEST(CandidateScanner, FindsEveryPositionWhereARuleStands) {
  const struct {
    std::vector<std::string> patterns;
    std::string text;
  } cases[] = {
      {{"ab"}, "ab"},                                      // at the start, text shorter than a block
      {{"b"}, std::string(70, 'a') + "b"},                 // a one-byte pattern on the last byte
      {{"abcdef"}, std::string(40, 'x') + "abcdeabcdef"},  // longer than the compared prefix
      // UTF-8 "ます。" (E3 81 BE E3 81 99 E3 80 82), told by bytes past its
      // fourth, at a block's end and across it.
      {{"ます。"}, std::string(55, 'x') + "まず。ます。" + std::string(70, 'y') + "ます。"},
      {{"ab", "abc", "x"}, std::string(33, 'a') + "b" + std::string(31, 'x') + "abc"},
      {{""}, "anything at all, everywhere"},               // an empty pattern stands everywhere
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"},  // too many to compare
       std::string(50, '-') + "m" + std::string(50, '-') + "a"},
  };
  std::mt19937 random(7);
  for (const auto& c : cases) {
    for (const Width width : {Width::kWidest, Width::kNarrow}) {
      ExpectNoApplicablePositionPassedOver(ModeOf(c.patterns), c.text, width, random);
    }
  }
}

// Modes whose patterns all hold one of a few byte pairs are looked for by
// those pairs; the pair stands at different places in different patterns,
// or is longer than a pattern of one byte, and the patterns stand around
// the ends of the blocks of 64 positions and at the text's end, where the
// compares read past it.
TEST(CandidateScanner, FindsPatternsBySharedPairs) {
  const std::string cp932Period = "\x81\x42";  // 。
  const std::string cp932Comma = "\x81\x41";   // 、
  const std::string masu = "\x82\xDC\x82\xB7" + cp932Period;        // ます。
  const std::string nanode = "\x82\xC8\x82\xCC\x82\xC5" + cp932Comma;  // なので、
  const std::string utf8Period = "\xE3\x80\x82";
  const std::string utf8Masu = "\xE3\x81\xBE\xE3\x81\x99" + utf8Period;
  // `piece` at each of `places` in a run of `filler`, cut at the end.
  const auto placed = [](std::string filler, std::size_t length, const std::string& piece,
                         std::initializer_list<std::size_t> places) {
    std::string text(length, filler[0]);
    for (std::size_t i = 0; i < length; ++i) text[i] = filler[i % filler.size()];
    for (const std::size_t at : places) text.replace(at, std::min(piece.size(), length - at), piece.substr(0, length - at));
    return text;
  };
  const std::string kana = "\x82\xA0\x82\xA2\x82\xA4";  // あいう
  const struct {
    std::vector<std::string> patterns;
    std::string text;
  } cases[] = {
      {{masu, "\x82\xC5\x82\xB7" + cp932Period, cp932Period, cp932Comma, nanode},
       placed(kana, 300, masu, {0, 58, 60, 62, 122, 126, 294})},
      {{masu, cp932Period, cp932Comma, nanode}, placed(kana, 200, nanode, {56, 63, 64, 120, 192})},
      {{masu, cp932Period, cp932Comma, nanode}, placed(kana, 131, cp932Comma, {63, 127, 129})},
      {{masu, cp932Period, cp932Comma}, placed(kana, 100, masu, {94}) + "\x82\xDC\x82"},  // a pattern cut by the end
      {{utf8Masu, utf8Period, "\xE3\x80\x81"}, placed("\xE3\x81\x82", 260, utf8Masu, {0, 55, 57, 120, 251})},
      {{"ab", "zzab", "yab"}, placed("xy", 150, "zzab", {60, 62, 64, 125, 146}) + "yab"},
      {{"a", "ab", "cab"}, placed("xyz", 140, "cab", {61, 63, 127, 137}) + "a"},  // a pattern shorter than the pair
      {{"\x81", cp932Period, masu}, placed(kana, 129, masu, {59, 123}) + "\x81"},
  };
  std::mt19937 random(11);
  for (const auto& c : cases) {
    for (const Width width : {Width::kWidest, Width::kNarrow}) {
      ExpectNoApplicablePositionPassedOver(ModeOf(c.patterns), c.text, width, random);
    }
  }
}

// Patterns built around one shared pair at random places in each, in texts
// of a few blocks made of their bytes.
TEST(CandidateScanner, FindsEveryPositionOnRandomModesThatShareAPair) {
  std::mt19937 random(20250102);
  const std::string alphabet = "\x81\x82\x42\x41\xDC\xB7 a";
  const auto randomBytes = [&](std::size_t length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
    return bytes;
  };
  for (int round = 0; round < 300; ++round) {
    const std::string pair = randomBytes(2);
    std::vector<std::string> patterns;
    const std::size_t rules = 2 + random() % 6;
    for (std::size_t r = 0; r < rules; ++r) patterns.push_back(randomBytes(random() % 8) + pair + randomBytes(random() % 4));
    if (random() % 4 == 0) patterns.push_back(pair.substr(0, 1));
    const CMode mode = ModeOf(patterns);
    std::string text = randomBytes(random() % 300);
    for (int k = 0; k < 6; ++k) text.insert(random() % (text.size() + 1), patterns[random() % patterns.size()]);
    for (const Width width : {Width::kWidest, Width::kNarrow}) {
      ExpectNoApplicablePositionPassedOver(mode, text, width, random);
    }
    if (HasFatalFailure()) return;
  }
}

TEST(CandidateScanner, ARuleWithoutAlternativesIsNeverACandidate) {
  CMode mode;
  mode.ClearRules();
  CModeRule rule;
  rule.SetPattern("ab");
  mode.AppendRule(rule);
  const CPatternFilter filter(mode.GetRules());
  const std::string text = std::string(40, 'x') + "ab" + std::string(40, 'x');
  for (const Width width : {Width::kWidest, Width::kNarrow}) {
    CCandidateScanner scanner(filter, text, width);
    EXPECT_EQ(scanner.Next(0, text.size() + 1), text.size() + 1);
  }
}

// A text without storage, as an empty view of nothing is: the scanner reads
// none of it (the sanitizers' run of the tests tells a read of nothing).
TEST(CandidateScanner, AnEmptyTextWithoutBytesHasNoCandidate) {
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("k" + std::to_string(i));
  for (const CMode& mode : {CMode(), ModeOf({"ab"}), ModeOf(many)}) {
    const CPatternFilter filter(mode.GetRules());
    for (const Width width : {Width::kWidest, Width::kNarrow}) {
      CCandidateScanner scanner(filter, std::string_view(), width);
      EXPECT_EQ(scanner.Next(0, 1), 1u);
    }
  }
}

// `length` bytes drawn from `alphabet`.
std::string RandomBytes(std::mt19937& random, const std::string& alphabet, std::size_t length) {
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
  return bytes;
}

// A mode of `patterns` over random bytes of `alphabet` with `insertions` of
// the patterns themselves, so that long ones stand whole, in both widths.
void ExpectFoundInRandomText(const std::vector<std::string>& patterns, std::mt19937& random,
                             const std::string& alphabet, std::size_t length, int insertions) {
  const CMode mode = ModeOf(patterns);
  std::string text = RandomBytes(random, alphabet, length);
  for (int k = 0; k < insertions; ++k) text.insert(random() % (text.size() + 1), patterns[random() % patterns.size()]);
  for (const Width width : {Width::kWidest, Width::kNarrow}) {
    ExpectNoApplicablePositionPassedOver(mode, text, width, random);
  }
}

TEST(CandidateScanner, FindsEveryPositionOnRandomModesAndTexts) {
  std::mt19937 random(20241218);
  const std::string alphabet = "ab \x81\x82\x42\x41\xE3";
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> patterns;
    const std::size_t rules = 1 + random() % 8;
    for (std::size_t r = 0; r < rules; ++r) patterns.push_back(RandomBytes(random, alphabet, 1 + random() % 11));
    ExpectFoundInRandomText(patterns, random, alphabet, random() % 200, 3);
    if (HasFatalFailure()) return;
  }
}

// Past the prefixes compared side by side: many patterns, some shorter than
// the bytes the filter hashes, many sharing their first two bytes as kana do
// in UTF-8.
TEST(CandidateScanner, FindsEveryPositionWithManyPatterns) {
  std::mt19937 random(20250102);
  const std::string alphabet = "a \xE3\x81\x82\x83\xA0";
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> patterns;
    // Now and then as many as the filter takes a second look for.
    const std::size_t rules = round % 12 == 0 ? 20000 + random() % 5000 : 13 + random() % (round % 4 == 0 ? 2000 : 100);
    // Now and then none shorter than eight bytes, the most the filter hashes.
    const std::size_t shortest = round % 2 ? 1 : 1 + random() % 8;
    const std::size_t spread = 1 + random() % 6;
    for (std::size_t r = 0; r < rules; ++r) {
      patterns.push_back(RandomBytes(random, alphabet, shortest + random() % spread));
    }
    ExpectFoundInRandomText(patterns, random, alphabet, random() % 300, 8);
    if (HasFatalFailure()) return;
  }
}

// A mode of enough patterns for the second look, over a long text: the
// patterns one after the other, then a run of a byte that one pattern is
// made of, where the look rules out none of the first look's hits and is
// left out for stretches, then stray bytes, where it is taken again. No
// stretch passes over a position where a pattern stands.
TEST(CandidateScanner, FindsEveryPositionWhereTheSecondLookIsLeftOutAndTakenAgain) {
  std::mt19937 random(20261219);
  const std::string alphabet = "ab\x81\x82\xE3";
  std::vector<std::string> patterns;
  std::set<std::string> known;
  std::set<std::size_t> lengths;
  while (patterns.size() < 3000) {
    const std::string pattern = RandomBytes(random, alphabet, 6 + random() % 5);
    if (!known.insert(pattern).second) continue;
    patterns.push_back(pattern);
    lengths.insert(pattern.size());
  }
  patterns.push_back("aaaaaaa");
  known.insert(patterns.back());
  lengths.insert(patterns.back().size());
  std::string text;
  while (text.size() < 50000) text += patterns[random() % patterns.size()];
  text += std::string(200000, 'a');
  text += RandomBytes(random, alphabet + "cdefgh", 200000);
  const CMode mode = ModeOf(patterns);
  const CPatternFilter filter(mode.GetRules());
  const auto stands = [&](std::size_t p) {
    return std::any_of(lengths.begin(), lengths.end(),
                       [&](std::size_t length) { return known.count(text.substr(p, length)) > 0; });
  };
  for (const Width width : {Width::kWidest, Width::kNarrow}) {
    CCandidateScanner scanner(filter, text, width);
    std::size_t from = 0;
    std::size_t found = 0;
    while (from <= text.size()) {
      const std::size_t next = scanner.Next(from, text.size() + 1);
      for (std::size_t p = from; p < next; ++p) ASSERT_FALSE(stands(p)) << "position " << p << " passed over";
      found += next <= text.size() && stands(next);
      from = next + 1;
    }
    EXPECT_GT(found, 200000u);  // the run of the byte stands everywhere
  }
}

// Words of two kana all begin with the same two bytes in UTF-8; positions
// where no word stands must not all pass for that.
TEST(CandidateScanner, WordsSharingTheirFirstBytesLetFewOtherPositionsThrough) {
  const auto kana = [](unsigned index) { return std::string("\xE3\x81") + static_cast<char>(0x81 + index); };
  std::vector<std::string> words;
  for (unsigned first = 0; first < 40; ++first) {
    for (unsigned second = 0; second < 20; ++second) words.push_back(kana(first) + kana(second));
  }
  std::string text;  // kana pairs whose second kana neither ends a word nor begins one
  for (unsigned i = 0; text.size() < 30000; ++i) text += kana(i % 40) + kana(40 + i % 20);
  const CMode mode = ModeOf(words);
  for (std::size_t p = 0; p < text.size(); ++p) ASSERT_FALSE(SomeRuleStandsAt(mode, text, p)) << p;
  const CPatternFilter filter(mode.GetRules());
  for (const Width width : {Width::kWidest, Width::kNarrow}) {
    CCandidateScanner scanner(filter, text, width);
    std::size_t passed = 0;
    for (std::size_t p = scanner.Next(0, text.size() + 1); p <= text.size(); p = scanner.Next(p + 1, text.size() + 1)) {
      ++passed;
    }
    EXPECT_LT(passed, text.size() / 3 / 10) << "of " << text.size() / 3 << " kana";
  }
}

}  // namespace

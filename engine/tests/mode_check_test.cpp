#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/mode.h"
#include "engine/mode_check.h"
#include "engine/mode_file.h"
#include "engine/random_source.h"
#include "engine/text_lines.h"
#include "testing/cp932.h"
#include "testing/temp_dir.h"

namespace {

using testing_cp932::Sjis;
using Kind = CModeFinding::Kind;
constexpr CTextEncoding kCp932 = CTextEncoding::kCp932;
constexpr CTextEncoding kUtf8 = CTextEncoding::kUtf8;

struct Found {
  int line;
  Kind kind;
  std::string detail = {};
  bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* out) {
  *out << "{line " << found.line << ", kind " << static_cast<int>(found.kind) << ", \"" << found.detail << "\"}";
}

std::vector<Found> FoundIn(const CModeCheck& check) {
  std::vector<Found> found;
  for (const CModeFinding& finding : check.findings) found.push_back({finding.line, finding.kind, finding.detail});
  return found;
}

struct BadLineCase {
  std::string file;
  std::vector<Found> expected;
};

TEST(ModeCheck, TellsWhyEachBadLineStopsTheLoad) {
  const BadLineCase cases[] = {
      {"x abc def", {{1, Kind::kUnknownKind, "x"}}},
      {"X abc def", {{1, Kind::kUnknownKind, "X"}}},
      {"R abc def", {{1, Kind::kUpperCaseKind, "R"}}},
      {"N name", {{1, Kind::kUpperCaseKind, "N"}}},
      {" r abc def", {{1, Kind::kLeadingSpace}}},
      {"\tc comment", {{1, Kind::kLeadingSpace}}},
      {"1 abc def", {{1, Kind::kNotAKind, "1"}}},
      {Sjis("ま abc def"), {{1, Kind::kNotAKind, Sjis("ま")}}},
      {"ま abc def", {{1, Kind::kNotAKind, "ま"}}},  // UTF-8: the whole character
      {"r", {{1, Kind::kNoSeparator}}},
      {"d", {{1, Kind::kNoSeparator}}},
      {"r ", {{1, Kind::kEmptyPattern}}},
      {"aX", {{1, Kind::kEmptyPattern}}},
      {"d " + Sjis("ね"), {{1, Kind::kNoSpaceAfterPattern}}},
      {"d ね", {{1, Kind::kNoSpaceAfterPattern}}},
      {"r abc", {{1, Kind::kNoSpaceAfterPattern}}},
      // The space is the second byte of the character that 0x82 begins.
      {"r " + Sjis("ま") + "\x82 x", {{1, Kind::kSpaceInCharacter}}},
  };
  for (const BadLineCase& c : cases) {
    const CModeCheck check = CheckModeText(c.file, std::nullopt);
    EXPECT_EQ(FoundIn(check), c.expected) << c.file;
    EXPECT_EQ(check.StopLine(), 1) << c.file;
  }
}

TEST(ModeCheck, ReportsEveryBadLineInOrderAndStopsAtTheFirst) {
  const std::string file = Sjis(
      "c 注釈\r\n"
      "n 名前\r\n"
      "\r\n"
      "r ます。 ません。\r\n"
      "R です。 でした。\r\n"
      "d ね\r\n"
      "d ね \r\n"
      " r 。 \r\n");
  const CModeCheck check = CheckModeText(file, std::nullopt);
  EXPECT_EQ(check.encoding, kCp932);
  EXPECT_FALSE(check.unknownEncoding);
  const std::vector<Found> expected = {{5, Kind::kUpperCaseKind, "R"},
                                       {6, Kind::kNoSpaceAfterPattern},
                                       {8, Kind::kLeadingSpace}};
  EXPECT_EQ(FoundIn(check), expected);
  EXPECT_EQ(check.StopLine(), 5);
  EXPECT_FALSE(check.Loads());
}

TEST(ModeCheck, FileThatLoadsCleanlyHasNothingToReport) {
  for (const std::string& file : {Sjis("n 見本\nr ます。 ません。\nb 。 （笑）\nd ね \n"),
                                  std::string("\xEF\xBB\xBFn 見本\r\nr ます。 ません。\r\n"), std::string(),
                                  std::string("c only a comment\n\n")}) {
    const CModeCheck check = CheckModeText(file, std::nullopt);
    EXPECT_TRUE(check.findings.empty()) << file;
    EXPECT_TRUE(check.Loads()) << file;
  }
}

TEST(ModeCheck, SlipsInLinesThatLoadAreWarnedOf) {
  const BadLineCase cases[] = {
      {"rXabc def", {{1, Kind::kSeparatorNotSpace}}},
      {Sjis("rます。 ません。"), {{1, Kind::kSeparatorNotSpace}}},  // its first byte is dropped
      {"n\tname", {{1, Kind::kSeparatorNotSpace}}},
      {"r  abc def", {{1, Kind::kLoneSpacePattern}}},  // pattern " ", "b" dropped, text "c def"
      {"d  x", {{1, Kind::kLoneSpacePattern}}},
      {"rX abc", {{1, Kind::kSeparatorNotSpace}, {1, Kind::kLoneSpacePattern}}},
      {"r   _", {}},  // the one-space pattern as it is meant
      {"r  ", {}},
      {"cfoo\nc\tbar\nn\n", {}},
  };
  for (const BadLineCase& c : cases) {
    const CModeCheck check = CheckModeText(c.file, std::nullopt);
    EXPECT_EQ(FoundIn(check), c.expected) << c.file;
    EXPECT_TRUE(check.Loads()) << c.file;
  }
}

TEST(ModeCheck, FileInNeitherEncodingIsSaidToBe) {
  const CModeCheck check = CheckModeText("\xFF x\n", std::nullopt);  // no encoding reads it
  EXPECT_TRUE(check.unknownEncoding);
  EXPECT_EQ(check.StopLine(), 1);
  EXPECT_EQ(check.findings.front().kind, Kind::kNotAKind);
}

std::vector<Found> UnreachableIn(const std::string& file) {
  std::vector<Found> found;
  for (const CModeFinding& finding : CheckModeText(file, std::nullopt).findings) {
    EXPECT_EQ(finding.kind, Kind::kUnreachable) << file;
    found.push_back({finding.line, finding.kind, finding.detail + "@" + std::to_string(finding.earlierLine)});
  }
  return found;
}

TEST(ModeCheck, RuleBehindAnEarlierPrefixNeverFires) {
  const BadLineCase cases[] = {
      {"r ab x\nr abc y\n", {{2, Kind::kUnreachable, "ab@1"}}},
      {"r abc y\nr ab x\n", {}},                             // the longer one first: both fire
      {"d a \nr ab x\n", {{2, Kind::kUnreachable, "a@1"}}},  // a deletion ends the search
      {"b a \nr ab x\n", {{2, Kind::kUnreachable, "a@1"}}},  // so does an insertion of nothing
      {"r a \nr ab x\n", {}},                                // a replacement by nothing does not
      {"r a \nr a x\nr ab y\n", {}},                         // nor may it, drawn among others
      {"r a x\nr ab y\nr ab z\nr abc w\n",                   // one finding a rule, at its first line
       {{2, Kind::kUnreachable, "a@1"}, {4, Kind::kUnreachable, "a@1"}}},
      {"r a \nr ab x\nr abc y\n", {{3, Kind::kUnreachable, "ab@2"}}},
      // A replacement by nothing between them changes the text the later
      // rule is tried on ("abbc" at "ab", say, becomes "bc" for rule "bc").
      {"r ab x\nr c \nr abc y\n", {}},
      {"r ab x\nr abc y\nr abd z\nr a w\nr b v\n",  // not next to each other once sorted
       {{2, Kind::kUnreachable, "ab@1"}, {3, Kind::kUnreachable, "ab@1"}}},
      {"r b x\nr ab y\n", {}},  // a suffix is no prefix
  };
  for (const BadLineCase& c : cases) EXPECT_EQ(UnreachableIn(c.file), c.expected) << c.file;
}

bool ReplacesByNothing(const CModeRule& rule) {
  for (std::size_t k = 0; k < rule.GetTexts().size(); ++k) {
    if (rule.GetActions()[k] == CModeRule::actionReplace && rule.GetTexts()[k].empty()) return true;
  }
  return false;
}

// Rule j is unreachable when some earlier rule i's pattern is a prefix of its
// own, and neither rule i nor any rule between them replaces by nothing: the
// definition, pair by pair.
std::set<int> UnreachableLinesByPairs(const CMode& mode) {
  const std::vector<CModeRule>& rules = mode.GetRules();
  std::set<int> lines;
  for (std::size_t j = 0; j < rules.size(); ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      bool textMayChange = false;
      for (std::size_t k = i; k < j; ++k) textMayChange |= ReplacesByNothing(rules[k]);
      if (!textMayChange && rules[j].GetPattern().starts_with(rules[i].GetPattern())) {
        lines.insert(rules[j].GetLines().front());
      }
    }
  }
  return lines;
}

// A word of `shortest` to `longest` letters a and b.
std::string RandomWord(std::mt19937& random, std::size_t shortest, std::size_t longest) {
  std::string letters;
  for (std::size_t length = shortest + random() % (longest - shortest + 1); length > 0; --length) {
    letters += "ab"[random() % 2];
  }
  return letters;
}

// The mode of `file`, every line of which is valid, line numbers kept.
CMode ModeOfValidLines(const std::string& file) {
  CMode mode;
  mode.ClearRules();
  CModeFileParser parser(mode);
  CTextLines lines(file);
  std::string_view line;
  for (int number = 1; lines.Next(line); ++number) EXPECT_TRUE(parser.ParseLine(line, number)) << line;
  return mode;
}

std::set<int> FindingLines(const std::string& file) {
  std::set<int> lines;
  for (const CModeFinding& finding : CheckModeText(file, std::nullopt).findings) lines.insert(finding.line);
  return lines;
}

TEST(ModeCheck, UnreachableRulesAreThoseThatPairByPairComparisonFinds) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string file;
    for (int line = 1 + static_cast<int>(random() % 40); line > 0; --line) {
      file += std::string(1, "rrbd"[random() % 4]) + " " + RandomWord(random, 1, 4) + " " +
              (random() % 3 == 0 ? "" : "t") + "\n";
    }
    EXPECT_EQ(FindingLines(file), UnreachableLinesByPairs(ModeOfValidLines(file))) << file;
  }
}

// `text` walked once with `mode` as the pass walks it, each position let
// through at `percentage`.
std::string Walked(std::string text, const CMode& mode, int percentage, std::uint32_t seed) {
  CLcgRandom random(seed);
  for (int pos = 0; pos <= static_cast<int>(text.size()); pos += mode.ApplyAt(text, pos, percentage, random) + 1) {
  }
  return text;
}

TEST(ModeCheck, LeavingOutTheUnreachableRulesChangesNoWalk) {
  std::mt19937 random(11);
  std::size_t unreachable = 0;
  for (int round = 0; round < 200; ++round) {
    std::string file;
    for (int line = 1 + static_cast<int>(random() % 12); line > 0; --line) {
      file +=
          std::string(1, "rbad"[random() % 4]) + " " + RandomWord(random, 1, 4) + " " + RandomWord(random, 0, 2) + "\n";
    }
    const CMode mode = ModeOfValidLines(file);
    const std::set<int> firstLines = FindingLines(file);
    unreachable += firstLines.size();
    CMode reachable = mode;
    reachable.ClearRules();
    for (const CModeRule& rule : mode.GetRules()) {
      if (!firstLines.contains(rule.GetLines().front())) reachable.AppendRule(rule);
    }
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      const std::string text = RandomWord(random, 0, 24);
      for (const int percentage : {100, 50}) {
        EXPECT_EQ(Walked(text, reachable, percentage, seed), Walked(text, mode, percentage, seed))
            << file << "on " << text;
      }
    }
  }
  EXPECT_GT(unreachable, 0u);  // else the comparison shows nothing
}

struct EncodingCase {
  std::string file;
  std::optional<CTextEncoding> target;
  std::vector<std::pair<int, CTextEncoding>> leftOut;
};

TEST(ModeCheck, RulesAnEncodingCannotHoldAreReportedForIt) {
  const std::string loneLead = Sjis("r ます。 ません") + "\x82\n";         // a lead byte with nothing after it
  const std::string cat = "n 猫\nr 猫 にゃ\nr 犬 わん\nr 猫 😺\nd 鳥 🐦\n";  // U+1F63A is not in CP932
  const std::string withBom = "\xEF\xBB\xBFr a \xFF\n";                    // not UTF-8, read as UTF-8
  const EncodingCase cases[] = {
      {loneLead, std::nullopt, {{1, kUtf8}, {1, CTextEncoding::kEucJp}}},
      {loneLead, kUtf8, {{1, kUtf8}}},
      {loneLead, kCp932, {}},  // matched byte by byte there
      // Every line of the rule; the text of a deletion is never used.
      {cat, std::nullopt, {{2, kCp932}, {2, CTextEncoding::kEucJp}, {4, kCp932}, {4, CTextEncoding::kEucJp}}},
      {cat, kUtf8, {}},
      {cat, CTextEncoding::kUtf16Le, {}},  // UTF-16 texts take the mode in UTF-8
      {withBom, std::nullopt, {{1, kCp932}, {1, kUtf8}, {1, CTextEncoding::kEucJp}}},
  };
  for (const EncodingCase& c : cases) {
    const CModeCheck check = CheckModeText(c.file, c.target);
    std::vector<std::pair<int, CTextEncoding>> leftOut;
    for (const CModeFinding& finding : check.findings) {
      EXPECT_EQ(finding.kind, Kind::kNoForm) << c.file;
      leftOut.emplace_back(finding.line, finding.encoding);
    }
    EXPECT_EQ(leftOut, c.leftOut) << c.file;
    EXPECT_TRUE(check.Loads()) << c.file;
  }
}

TEST(ModeCheck, RuleLeftOutInTheTargetShadowsNothingThere) {
  const std::string file = "r 猫😺 x\nr 猫😺ちゃん y\n";
  const CModeCheck forCp932 = CheckModeText(file, kCp932);
  ASSERT_EQ(forCp932.findings.size(), 2u);
  EXPECT_EQ(forCp932.findings[0].kind, Kind::kNoForm);
  EXPECT_EQ(forCp932.findings[1].kind, Kind::kNoForm);
  const CModeCheck forUtf8 = CheckModeText(file, kUtf8);
  ASSERT_EQ(forUtf8.findings.size(), 1u);
  EXPECT_EQ(forUtf8.findings[0].kind, Kind::kUnreachable);
}

TEST(ModeCheck, FileThatCannotBeReadIsTheReadersStatus) {
  CTempDir dir;
  CModeCheck check;
  check.findings.push_back({3, Kind::kEmptyPattern});
  EXPECT_EQ(CheckModeFile((dir.Path() / "missing.mode").string(), std::nullopt, check).kind(),
            CStatus::Kind::kCannotOpen);
  EXPECT_EQ(CheckModeFile(dir.Path().string(), std::nullopt, check).kind(), CStatus::Kind::kCannotOpen);
  EXPECT_EQ(check.findings.size(), 1u);  // as it was

  EXPECT_TRUE(CheckModeFile(std::string(CMode::kBuiltInPath), std::nullopt, check).ok());
  EXPECT_TRUE(check.findings.empty());
}

// Near-valid mode files: the lines of a mode file with their usual slips,
// in either encoding, with a byte-order mark, CR LF, a Ctrl-Z now and then.
class CNearValidModeFiles {
 public:
  explicit CNearValidModeFiles(unsigned seed) : m_random(seed) {}

  std::string Next() {
    const bool utf8 = Chance(2);
    std::string file = utf8 && Chance(4) ? "\xEF\xBB\xBF" : "";
    for (int lines = Below(12); lines > 0; --lines) {
      file += Line(utf8);
      if (lines > 1 || Chance(2)) file += Chance(3) ? "\r\n" : "\n";
    }
    if (Chance(10)) file.insert(static_cast<std::size_t>(Below(static_cast<int>(file.size()) + 1)), "\x1A");
    return file;
  }

 private:
  // Mostly a good line; now and then a slip in its kind, its separator, or
  // the space after its pattern.
  std::string Line(bool utf8) {
    static const char* const kGoodKinds[] = {"r", "r", "b", "a", "d", "c", "n", ""};
    static const char* const kSlips[] = {"R", "x", " ", "\t", "1", "\x82"};
    static const char* const kSeparators[] = {"X", "\x82", ""};
    std::string line = Chance(12) ? Pick(kSlips) : Pick(kGoodKinds);
    if (line.empty()) return line;
    line += Chance(8) ? Pick(kSeparators) : " ";
    for (int pieces = Below(3); pieces > 0; --pieces) line += Piece(utf8);
    if (!Chance(8)) line += " ";
    for (int pieces = Below(3); pieces > 0; --pieces) line += Piece(utf8);
    return line;
  }

  std::string Piece(bool utf8) {
    static const char* const kPlain[] = {" ", "ab", "\r", "\x82"};
    static const std::string kCp932Words[] = {Sjis("ます。"), Sjis("ね"), "\xB1"};  // 0xB1: half-width ｱ
    static const std::string kUtf8Words[] = {"ます。", "ね", "😺"};
    if (Chance(2)) return Pick(kPlain);
    return utf8 ? Pick(kUtf8Words) : Pick(kCp932Words);
  }

  bool Chance(int in) { return Below(in) == 0; }
  int Below(int bound) { return static_cast<int>(m_random() % static_cast<unsigned>(bound)); }
  template <typename Item, std::size_t N>
  const Item& Pick(const Item (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

  std::mt19937 m_random;
};

TEST(ModeCheck, AgreesWithTheLoaderOnWhetherAndWhereItStops) {
  CTempDir dir;
  const std::string path = (dir.Path() / "near.mode").string();
  CNearValidModeFiles files(2024);
  int stopped = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string file = files.Next();
    dir.Write("near.mode", file);
    CMode mode;
    const CStatus loaded = mode.LoadFile(path);
    CModeCheck check;
    ASSERT_TRUE(CheckModeFile(path, std::nullopt, check).ok());
    EXPECT_EQ(check.StopLine(), loaded.ok() ? 0 : loaded.line()) << testing::PrintToString(file);
    if (!loaded.ok()) {
      EXPECT_EQ(check.unknownEncoding, loaded.kind() == CStatus::Kind::kBadLineInUnknownEncoding)
          << testing::PrintToString(file);
    }
    for (const CModeFinding& finding : check.findings) {
      EXPECT_NE(finding.kind, Kind::kRejected) << "line " << finding.line << " of " << testing::PrintToString(file);
    }
    stopped += loaded.ok() ? 0 : 1;
  }
  // Both verdicts came up often, so that the agreement means something.
  EXPECT_GT(stopped, 500);
  EXPECT_LT(stopped, 2500);
}

}  // namespace

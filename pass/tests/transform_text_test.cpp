#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <set>

#include "engine/mode.h"
#include "pass/text_sink.h"
#include "pass/transform_text.h"
#include "testing/cp932.h"
#include "testing/pass_fakes.h"

namespace {

using testing_cp932::Sjis;

CMode ModeWithoutRules() {
  CMode mode;
  mode.ClearRules();
  return mode;
}

TEST(TransformText, LevelsMapToPercentagesAndUndefinedLevelsRunAtTheDefault) {
  const struct {
    int level;
    int percentage;
  } cases[] = {{0, 5}, {1, 25}, {2, 50}, {3, 75}, {4, 100}, {-1, 50}, {5, 50}, {9, 50}, {INT_MIN, 50}, {INT_MAX, 50}};
  for (const auto& c : cases) EXPECT_EQ(PercentageOfLevel(c.level), c.percentage) << c.level;
}

TEST(TransformText, ProgressFillsTheBarForEveryTextThatIsNotEmpty) {
  const CMode none = ModeWithoutRules();
  CMode deleteAll = ModeWithoutRules();
  ASSERT_TRUE(deleteAll.ParseLine("d x "));
  const struct {
    std::size_t length;
    const CMode* mode;
    int steps;
  } cases[] = {{0, &none, 0},   {1, &none, 20},     {10, &none, 20},     {100, &none, 20},
               {1000, &none, 20}, {7, &deleteAll, 20}, {12345, &deleteAll, 20}};
  for (const auto& c : cases) {
    std::string text(c.length, 'x');
    CRecordedProgress progress;
    TransformText(text, *c.mode, 4, false, false, progress, 1);
    EXPECT_EQ(progress.steps, c.steps) << "length " << c.length;
    ASSERT_GE(progress.calls.size(), 2u);
    EXPECT_EQ(progress.calls[0], "SetStep 5");
    EXPECT_EQ(progress.calls[1], "SetPos 0");
  }
}

// Between its steps the pass pulses, so that a window can keep itself drawn
// however long one twentieth of the walk takes; the steps stay as they are.
TEST(TransformText, PulsesAtLeastEveryPulseSpanPositions) {
  class CPulses final : public CProgressSink {
   public:
    void SetStep(int) override {}
    void SetPos(int) override {}
    void StepIt() override { ++steps; }
    void Pulse() override { ++pulses; }
    int steps = 0;
    int pulses = 0;
  };
  CMode everywhere = ModeWithoutRules();
  ASSERT_TRUE(everywhere.ParseLine("a x y"));  // a "y" after every "x"
  const CMode none = ModeWithoutRules();
  const std::size_t span = CProgressSink::kPulseSpan;
  for (const CMode* mode : {&none, static_cast<const CMode*>(&everywhere)}) {
    for (const std::size_t length : {std::size_t{0}, span - 1, 10 * span, 100 * span + 7}) {
      std::string text(length, 'x');
      CPulses progress;
      TransformText(text, *mode, 4, false, false, progress, 1);
      EXPECT_GE(progress.pulses, static_cast<int>(length / span)) << length;
      EXPECT_EQ(progress.steps, length == 0 ? 0 : 20) << length;
    }
  }
}

TEST(TransformText, TheByteAfterAChangeIsNotOffered) {
  // The first "ます。" becomes "ません。" and the walk goes on past the byte
  // after it, so the second "ます" stays and only its "。" is offered.
  std::set<std::string> seen;
  for (std::uint32_t seed = 0; seed < 64; ++seed) {
    std::string text = Sjis("ます。ます。");
    CNoProgress progress;
    TransformText(text, CMode(), 4, false, false, progress, seed);
    seen.insert(text);
  }
  const std::set<std::string> expected = {Sjis("ません。ます（笑）。"), Sjis("ません。ます、やっほー。"),
                                          Sjis("ません。ます......。"), Sjis("ません。ますね？")};
  EXPECT_EQ(seen, expected);
}

TEST(TransformText, AfterADeletionTheSamePositionIsOfferedAgain) {
  CMode mode = ModeWithoutRules();
  ASSERT_TRUE(mode.ParseLine("d " + Sjis("ます") + " "));
  std::string text = Sjis("ますます。");
  CNoProgress progress;
  TransformText(text, mode, 4, false, false, progress, 7);
  EXPECT_EQ(text, Sjis("。"));
}

// The rules a pass walks with are made once for the mode as it stands and
// kept for the passes after: each pass sees every change made before it, and
// a copy changed on its own leaves the original's rules alone.
TEST(TransformText, EachPassSeesTheModeAsItNowStands) {
  const auto pass = [](const CMode& mode) {
    std::string text = "x z";  // the space keeps the "z" from following a change
    CNoProgress progress;
    TransformText(text, mode, 4, false, false, progress, 1);
    return text;
  };
  CMode mode = ModeWithoutRules();
  CModeRule withoutAlternatives;  // never applies, until it has one
  withoutAlternatives.SetPattern("z");
  mode.AppendRule(withoutAlternatives);
  EXPECT_EQ(pass(mode), "x z");
  ASSERT_TRUE(mode.ParseLine("r x y"));
  EXPECT_EQ(pass(mode), "y z");
  mode.AddAlternative(0, CModeRule::actionReplace, "w");
  EXPECT_EQ(pass(mode), "y w");

  CMode copy = mode;
  copy.ClearRules();
  EXPECT_EQ(pass(copy), "x z");
  EXPECT_EQ(pass(mode), "y w");
}

TEST(TransformText, ASeedReproducesAPassAndTheDefaultSeedIsTheTime) {
  std::string sample;
  for (int i = 0; i < 50; ++i) sample += Sjis("今日は晴れです。明日も晴れます。なので、散歩します。だから、");
  CNoProgress progress;
  std::string first = sample;
  std::string second = sample;
  TransformText(first, CMode(), 2, false, false, progress, 42);
  TransformText(second, CMode(), 2, false, false, progress, 42);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, sample);

  std::string timed;
  std::string seeded;
  std::time_t before;
  std::time_t after;
  do {
    before = std::time(nullptr);
    timed = sample;
    TransformText(timed, CMode(), 2, false, false, progress);
    after = std::time(nullptr);
  } while (before != after);
  seeded = sample;
  TransformText(seeded, CMode(), 2, false, false, progress, static_cast<std::uint32_t>(before));
  EXPECT_EQ(timed, seeded);
}

TEST(TransformText, StripsRunAfterTheWalkTagsFirst) {
  const struct {
    bool tags;
    bool comments;
    const char* result;
  } cases[] = {{false, false, "<a // b>c // d\n"},
               {true, false, "c // d\n"},
               {false, true, "<a \n"},
               {true, true, "c \n"}};
  for (const auto& c : cases) {
    std::string text = "<a // b>c // d\n";
    CNoProgress progress;
    TransformText(text, CMode(), 4, c.tags, c.comments, progress, 3);
    EXPECT_EQ(text, c.result) << c.tags << c.comments;
  }
}

TEST(TransformText, TheStripsSeeTextTheRulesInserted) {
  CMode mode = ModeWithoutRules();
  ASSERT_TRUE(mode.ParseLine("a x <tag>"));
  std::string text = "x";
  CNoProgress progress;
  TransformText(text, mode, 4, false, false, progress, 1);
  EXPECT_EQ(text, "x<tag>");
  TransformText(text, mode, 4, true, false, progress, 1);
  EXPECT_EQ(text, "x");
}

}  // namespace

namespace {

// Keeps the pieces it is given; fails from the `failAt`-th on.
class CRecordedSink final : public CTextSink {
 public:
  explicit CRecordedSink(int failAt = -1) : m_nFailAt(failAt) {}
  CStatus Write(std::string_view bytes) override {
    if (m_nFailAt >= 0 && static_cast<int>(pieces.size()) >= m_nFailAt) {
      ++refused;
      return CStatus::WriteFailed("out", ENOSPC);
    }
    pieces.emplace_back(bytes);
    return {};
  }
  std::string Whole() const {
    std::string whole;
    for (const std::string& piece : pieces) whole += piece;
    return whole;
  }
  std::vector<std::string> pieces;
  int refused = 0;

 private:
  int m_nFailAt;
};

// Long runs the rules never touch (handed on as they stand) and stretches
// where they fire at every full stop (copied into pieces), over several MiB.
std::string RunsAndChanges() {
  std::string text;
  for (int i = 0; i < 6; ++i) {
    text += std::string(700000, 'a');
    for (int k = 0; k < 30000; ++k) text += Sjis("です。");
  }
  return text;
}

TEST(TransformTextTo, HandsOnInPiecesWhatTransformTextMakesWhole) {
  // With the draws and the progress of the whole pass.
  const std::string text = RunsAndChanges();
  const CMode builtIn;
  for (const int level : {0, 4}) {
    std::string whole = text;
    CRecordedProgress wholeProgress;
    TransformText(whole, builtIn, level, false, false, wholeProgress, 99u);
    CRecordedSink sink;
    CRecordedProgress streamedProgress;
    EXPECT_TRUE(TransformTextTo(text, builtIn, level, false, false, streamedProgress, 99u, sink).ok());
    EXPECT_EQ(sink.Whole(), whole) << "level " << level;
    EXPECT_EQ(streamedProgress.calls, wholeProgress.calls);
    EXPECT_GT(sink.pieces.size(), 4u);
    for (const std::string& piece : sink.pieces) EXPECT_FALSE(piece.empty());
  }
}

// Tags and comments that span several of the walk's pieces, among changes
// and the long runs handed on as they stand; an unclosed tag at the end.
std::string MarkupAcrossPieces() {
  const std::string run(700000, 'a');
  std::string changes;
  for (int k = 0; k < 30000; ++k) changes += Sjis("です。");
  std::string text;
  for (const char* opener : {"<", "/*", "//", "< /* ", "/* <"}) {
    text += "kept " + changes + opener + run + changes + run;
    text += opener[0] == '<' ? ">" : opener[1] == '*' ? "*/" : "\r\n";
  }
  return text + changes + "// a line comment, with its line end\n" + "<" + changes;
}

TEST(TransformTextTo, StripsAsTheWholePassDoes) {
  const std::string text = MarkupAcrossPieces();
  const CMode builtIn;
  const struct {
    bool tags;
    bool comments;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    CNoProgress progress;
    const std::string whole = TransformedText(text, builtIn, 4, c.tags, c.comments, progress, 8u);
    CRecordedSink sink;
    EXPECT_TRUE(TransformTextTo(text, builtIn, 4, c.tags, c.comments, progress, 8u, sink).ok());
    EXPECT_TRUE(sink.Whole() == whole) << "tags " << c.tags << ", comments " << c.comments;
    EXPECT_GT(sink.pieces.size(), 1u);
  }
}

TEST(TransformTextTo, StopsHandingOnAtTheFirstErrorAndReportsIt) {
  const CMode builtIn;
  for (const bool strips : {false, true}) {
    CRecordedSink sink(2);
    CNoProgress progress;
    const CStatus written = TransformTextTo(RunsAndChanges(), builtIn, 4, strips, strips, progress, 1u, sink);
    EXPECT_EQ(written.kind(), CStatus::Kind::kWriteFailed);
    EXPECT_EQ(written.error(), ENOSPC);
    EXPECT_EQ(sink.pieces.size(), 2u);
    EXPECT_EQ(sink.refused, 1);
  }
}

}  // namespace

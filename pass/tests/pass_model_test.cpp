// Differential tests: the pass, ApplyAt and the strips against the plain
// model in testing/pass_model.h, which does everything the slow, literal
// way. Random modes and
// texts are built from a small alphabet around the patterns' bytes, so rules
// fire often, overlap and chain. A mismatch is shrunk and printed with
// everything needed to replay it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pass/strip_text.h"
#include "pass/transform_text.h"
#include "testing/cp932.h"
#include "testing/pass_cases.h"
#include "testing/pass_fakes.h"
#include "testing/pass_model.h"

namespace {

using namespace pass_model;
using testing_cp932::Sjis;

// The seed is fixed, so every run draws the same cases and a reported case number can be found
// again. The tests XOR in a number of their own, 1 to 5 here; two tests sharing one would start
// from the same generator state and draw related cases.
constexpr std::uint64_t kMasterSeed = 0x51A7E5C0FFEEull;

// ---------------------------------------------------------------------------
// Counting the real code's draws

// Counts the draws the real code makes from a real generator.
class CCountedLcg final : public CRandomSource {
 public:
  explicit CCountedLcg(std::uint32_t seed) : m_random(seed) {}
  // Forwards one draw for one, so counting leaves the sequence of numbers as the seed gives it.
  int Draw() override {
    ++m_nDrawn;
    return m_random.Draw();
  }
  int Drawn() const { return m_nDrawn; }

 private:
  CLcgRandom m_random;
  int m_nDrawn = 0;
};

// ---------------------------------------------------------------------------
// Reporting and shrinking

std::string Join(const std::vector<std::string>& calls) {
  std::string out;
  // The separator goes in once `out` holds something, so two calls give "SetStep 5, SetPos 0" with
  // no comma at either end.
  for (const std::string& c : calls) out += (out.empty() ? "" : ", ") + c;
  return out;
}

// Removes ever smaller runs of bytes from `text` while `fails` still holds;
// `fails` gets the start and length of the run it would lose.
void ShrinkText(std::string& text, const std::function<bool(const std::string&, std::size_t, std::size_t)>& fails) {
  // Run lengths halve: a text of 10 bytes is tried with runs of 5, 2 and 1. The lower bound of 1
  // covers a text of one byte; on an empty text the inner loop ends at once and `fails` is not
  // called. There is one sweep for each length, so the result is small but not necessarily the
  // smallest.
  for (std::size_t run = std::max<std::size_t>(text.size() / 2, 1); run >= 1; run /= 2) {
    // After a removal `start` stays, because the bytes behind the run have moved up to it; the
    // bound reads the shortened size anew. Adding `run` to `start`, rather than subtracting it
    // from the unsigned size, keeps the test from wrapping when the text is shorter than the run.
    for (std::size_t start = 0; start + run <= text.size();) {
      std::string shorter = text.substr(0, start) + text.substr(start + run);
      if (fails(shorter, start, run))
        text = shorter;
      else
        start += run;
    }
    if (run == 1) break;
  }
}

// Drops whole rules, then alternatives, then shortens texts and patterns,
// while `fails` still holds.
void ShrinkRules(ModelRules& rules, const std::function<bool(const ModelRules&)>& fails) {
  // `r` moves on only when a rule is kept, as the next rule slides into the place of an erased
  // one. The rules left keep their order, on which the outcome depends.
  for (std::size_t r = 0; r < rules.size();) {
    // The try is made on a copy, so a refused one leaves `rules` as it was.
    ModelRules fewer = rules;
    fewer.erase(fewer.begin() + static_cast<long>(r));
    if (fails(fewer))
      rules = fewer;
    else
      ++r;
  }
  for (std::size_t r = 0; r < rules.size(); ++r) {
    // The last alternative may go too: a rule without alternatives is a case the model handles and
    // counts, so it may be the simplest failing form.
    for (std::size_t k = 0; k < rules[r].alternatives.size();) {
      ModelRules fewer = rules;
      fewer[r].alternatives.erase(fewer[r].alternatives.begin() + static_cast<long>(k));
      if (fails(fewer))
        rules = fewer;
      else
        ++k;
    }
    for (std::size_t k = 0; k < rules[r].alternatives.size(); ++k) {
      // ShrinkText holds a reference to this very text inside `rules`, so the callback changes a
      // copy. A `fails` that altered `rules` itself could leave that reference dangling.
      ShrinkText(rules[r].alternatives[k].text, [&](const std::string& shorter, std::size_t, std::size_t) {
        ModelRules changed = rules;
        changed[r].alternatives[k].text = shorter;
        return fails(changed);
      });
    }
    ShrinkText(rules[r].pattern, [&](const std::string& shorter, std::size_t, std::size_t) {
      if (shorter.empty()) return false;  // patterns have at least one byte
      ModelRules changed = rules;
      changed[r].pattern = shorter;
      return fails(changed);
    });
  }
}

// ---------------------------------------------------------------------------
// The pass

struct PassResult {
  // The walk's output and the progress calls in order; both take part in the comparison, so a pass
  // with the right text but wrong progress still fails.
  std::string text;
  std::vector<std::string> calls;
};

// The text is rewritten in place on a copy, so `c` can be run again. `coverage` may be null:
// reruns while shrinking pass null, which keeps the counters to the cases as they were generated.
PassResult RunModel(const PassCase& c, Coverage* coverage) {
  PassResult result{c.text, {}};
  CRecordedProgress progress;
  ModelTransformText(result.text, c.rules, c.level, c.stripTags, c.stripComments, progress, c.seed, coverage);
  result.calls = progress.calls;
  return result;
}

// Takes the same level, flags and seed as RunModel, so that the two sides can be compared step by
// step; the caller builds `mode` from the same `c.rules`.
PassResult RunReal(const PassCase& c, const CMode& mode) {
  PassResult result{c.text, {}};
  CRecordedProgress progress;
  TransformText(result.text, mode, c.level, c.stripTags, c.stripComments, progress, c.seed);
  result.calls = progress.calls;
  return result;
}

// Runs both sides afresh from the case's own seed, so the answer depends on the case alone.
// Shrinking relies on that when it asks again and again.
bool PassDiffers(const PassCase& c) {
  const PassResult model = RunModel(c, nullptr);
  const PassResult real = RunReal(c, BuildMode(c.rules));
  return model.text != real.text || model.calls != real.calls;
}

// Takes the case by value and shrinks it: first the strips are switched off, then rules go, then
// text. A change stays only if the two sides still differ, so the printed case is a mismatch
// itself, though perhaps another than the one it started from.
std::string ReportPass(PassCase c) {
  {
    PassCase trial = c;
    trial.stripTags = false;
    if (c.stripTags && PassDiffers(trial)) c = trial;
    // Starts from what the tags try left, so both strips can end up off.
    trial = c;
    trial.stripComments = false;
    if (c.stripComments && PassDiffers(trial)) c = trial;
    ShrinkRules(c.rules, [&](const ModelRules& rules) {
      PassCase smaller = c;
      smaller.rules = rules;
      return PassDiffers(smaller);
    });
    // Comes after the rules, since with fewer rules more of the text is likely to be dispensable.
    ShrinkText(c.text, [&](const std::string& shorter, std::size_t, std::size_t) {
      PassCase smaller = c;
      smaller.text = shorter;
      return PassDiffers(smaller);
    });
  }
  // Run once more on the shrunk case, so that the printed results belong to the printed input.
  const PassResult model = RunModel(c, nullptr);
  const PassResult real = RunReal(c, BuildMode(c.rules));
  std::ostringstream out;
  out << "TransformText differs from the model (shrunk)\n"
      << "seed " << c.seed << ", level " << c.level << ", strip tags " << c.stripTags << ", strip comments "
      << c.stripComments << "\n"
      << Describe(c.rules) << "text  " << Hex(c.text) << "\n"
      << "model " << Hex(model.text) << "\n"
      << "real  " << Hex(real.text) << "\n"
      << "model progress: " << Join(model.calls) << "\n"
      << "real progress:  " << Join(real.calls) << "\n";
  return out.str();
}

// Runs `count` random pass cases from `make`, each against the model; reports
// the first mismatch, shrunk, and how many cases differed.
void ComparePasses(int count, std::uint64_t salt, const std::function<PassCase(CCaseRandom&)>& make,
                   Coverage& coverage) {
  CCaseRandom rng(kMasterSeed ^ salt);
  int mismatches = 0;
  for (int i = 0; i < count; ++i) {
    const PassCase c = make(rng);
    // Coverage is gathered on this run, whether or not the case matches.
    const PassResult model = RunModel(c, &coverage);
    const PassResult real = RunReal(c, BuildMode(c.rules));
    if (model.text == real.text && model.calls == real.calls) continue;
    // Later mismatches are just counted: shrinking runs both sides many times over, and one small
    // case is enough to start from.
    if (mismatches++ == 0)
      ADD_FAILURE() << "case " << i << " (before shrinking: " << c.rules.size() << " rule(s), text of "
                    << c.text.size() << " bytes)\n"
                    << ReportPass(c);
  }
  EXPECT_EQ(mismatches, 0) << "of " << count << " cases";
}

TEST(PassModel, TransformTextMatchesTheModelOnRandomModes) {
  Coverage coverage;
  ComparePasses(12000, 1, RandomPassCase, coverage);
  // These counters guard the test itself. Without them it would still pass if the random cases
  // stopped reaching refused rules, some action or an odd walk.
  EXPECT_GT(coverage.refused, 0);
  for (int action = 0; action < 4; ++action) EXPECT_GT(coverage.actions[action], 0) << "action " << action;
  EXPECT_GT(coverage.emptyReplacementThenRule, 0);
  EXPECT_GT(coverage.emptyReplacementAlone, 0);
  EXPECT_GT(coverage.ruleWithoutAlternativesMatched, 0);
  EXPECT_GT(coverage.clampedActions, 0);
  EXPECT_GT(coverage.walkEmptiedText, 0);
  EXPECT_GT(coverage.severalStepsAtOneVisit, 0);
  EXPECT_GT(coverage.stepsAfterTheWalk, 0);
}

// Hundreds to thousands of rules over a few bytes: their patterns share
// their first bytes, repeat, contain one another and chain through empty
// replacements, which the walk must still try in rule order.
TEST(PassModel, TransformTextMatchesTheModelOnModesOfManyRules) {
  Coverage coverage;
  ComparePasses(160, 5, [](CCaseRandom& rng) {
    PassCase c;
    std::vector<char> bytes = PickByteSet(rng);
    // Keeps at most three bytes, which makes patterns collide. The minimum matters because resize
    // would otherwise pad a smaller set with zero bytes.
    bytes.resize(std::min<std::size_t>(bytes.size(), 3));
    // One case in eight gets 1000 to 3000 rules, the others 9 to 300; the large ones are kept
    // rare, as are the cases in all (160).
    c.rules = RandomRules(rng, bytes, rng.OneIn(8) ? rng.Between(1000, 3000) : rng.Between(9, 300));
    c.text = RandomText(rng, bytes, c.rules, rng.Between(1, 400));
    c.seed = static_cast<std::uint32_t>(rng.Next());
    c.level = rng.Between(2, 4);
    return c;
  }, coverage);
  for (int action = 0; action < 4; ++action) EXPECT_GT(coverage.actions[action], 0) << "action " << action;
  EXPECT_GT(coverage.emptyReplacementThenRule, 0);
  EXPECT_GT(coverage.ruleWithoutAlternativesMatched, 0);
}

TEST(PassModel, TransformTextMatchesTheModelWithTheBuiltInModeOnJapaneseProse) {
  // The rules are read back from a default-constructed mode, and RunReal then gets a mode built
  // from them again, so both sides work from one list.
  const ModelRules builtIn = RulesOf(CMode());
  ASSERT_FALSE(builtIn.empty());
  // The last two pieces are a CP932 lead byte and a possible trail byte on their own, so the text
  // can hold half a character as well as whole ones.
  const std::vector<std::string> prose = {
      Sjis("吾輩は猫であります。"), Sjis("名前はまだ無いです。"), Sjis("ます。"), Sjis("です。"),
      Sjis("ますか。"),             Sjis("、"),                   Sjis("。"),     Sjis("ません"),
      Sjis("どこで生れたか"),       Sjis("とんと見当がつかぬ"),   "\r\n",         "\n",
      "<p>",                        "</p>",                       "// ",          "/* x */",
      " ",                          "a",                          "\x81",         "\x42"};
  Coverage coverage;
  ComparePasses(3000, 2, [&](CCaseRandom& rng) {
    PassCase c;
    c.rules = builtIn;
    // A target, not an exact size: whole pieces are added until it is reached, so the text may run
    // over by part of a piece.
    const int length = rng.OneIn(30) ? rng.Between(2000, 8000) : rng.Between(0, 400);
    while (static_cast<int>(c.text.size()) < length) c.text += rng.Pick(prose);
    c.seed = static_cast<std::uint32_t>(rng.Next());
    // Includes -1 and 5, so that both sides must also agree on levels beyond the 0 to 4 range.
    c.level = rng.Between(-1, 5);
    c.stripTags = rng.OneIn(3);
    c.stripComments = rng.OneIn(3);
    return c;
  }, coverage);
  // Asks for actions 0 to 2, where the tests with random rules ask for 3 as well.
  for (int action = 0; action < 3; ++action) EXPECT_GT(coverage.actions[action], 0) << "action " << action;
}

// ---------------------------------------------------------------------------
// ApplyAt on its own

struct ApplyCase {
  ModelRules rules;
  std::string text;
  // From 0 to the text's size inclusive; the end of the text is a position too.
  int pos = 0;
  int percentage = 100;
  std::uint32_t seed = 0;
};

struct ApplyResult {
  std::string text;
  int result = 0;
  int drawn = 0;
  // One draw taken after the call. Equal counts and an equal next number together show that both
  // generators stand at the same point of the sequence.
  int nextDraw = 0;
};

ApplyResult ApplyModel(const ApplyCase& c, Coverage* coverage) {
  ApplyResult r{c.text};
  CModelRandom random(c.seed);
  r.result = ModelApplyAt(r.text, c.pos, c.percentage, c.rules, random, coverage);
  r.drawn = random.Drawn();
  r.nextDraw = random.Draw();
  return r;
}

ApplyResult ApplyReal(const ApplyCase& c, const CMode& mode) {
  ApplyResult r{c.text};
  CCountedLcg random(c.seed);
  r.result = mode.ApplyAt(r.text, c.pos, c.percentage, random);
  // Must be read before the extra draw below, which is counted as well: after three draws this
  // gives 3, in the other order it would give 4.
  r.drawn = random.Drawn();
  r.nextDraw = random.Draw();
  return r;
}

// Draws count as part of the result. Two sides with the same text but different use of the
// generator would part ways as soon as a caller went on drawing from it.
bool Same(const ApplyResult& a, const ApplyResult& b) {
  return a.text == b.text && a.result == b.result && a.drawn == b.drawn && a.nextDraw == b.nextDraw;
}

bool ApplyDiffers(const ApplyCase& c) { return !Same(ApplyModel(c, nullptr), ApplyReal(c, BuildMode(c.rules))); }

std::string ReportApply(ApplyCase c) {
  ShrinkRules(c.rules, [&](const ModelRules& rules) {
    ApplyCase smaller = c;
    smaller.rules = rules;
    return ApplyDiffers(smaller);
  });
  ShrinkText(c.text, [&](const std::string& shorter, std::size_t start, std::size_t run) {
    ApplyCase smaller = c;
    smaller.text = shorter;
    // The position has to stay at the same byte. With position 5, losing bytes 1 and 2 moves it to
    // 3, losing bytes 4 and 5 is refused, and losing bytes from 5 on leaves it at 5.
    if (start + run <= static_cast<std::size_t>(c.pos))
      smaller.pos -= static_cast<int>(run);
    else if (start < static_cast<std::size_t>(c.pos))
      return false;  // the run holds bytes on both sides of the position
    if (!ApplyDiffers(smaller)) return false;
    // Set only when the shorter text is accepted, because ShrinkText then takes that text;
    // position and text must change together.
    c.pos = smaller.pos;
    return true;
  });
  const ApplyResult model = ApplyModel(c, nullptr);
  const ApplyResult real = ApplyReal(c, BuildMode(c.rules));
  std::ostringstream out;
  out << "ApplyAt differs from the model (shrunk)\n"
      << "seed " << c.seed << ", position " << c.pos << ", percentage " << c.percentage << "\n"
      << Describe(c.rules) << "text  " << Hex(c.text) << "\n"
      << "model " << Hex(model.text) << ", result " << model.result << ", draws " << model.drawn
      << ", next draw " << model.nextDraw << "\n"
      << "real  " << Hex(real.text) << ", result " << real.result << ", draws " << real.drawn << ", next draw "
      << real.nextDraw << "\n";
  return out.str();
}

TEST(PassModel, ApplyAtMatchesTheModelDrawForDraw) {
  CCaseRandom rng(kMasterSeed ^ 3);
  const ModelRules builtIn = RulesOf(CMode());
  // 100 stands three times and so comes up in a quarter of the cases; 150 and -3 lie outside the
  // range of a percentage, and 0 and 1 at its lower edge.
  const std::vector<int> percentages = {100, 100, 100, 75, 50, 25, 5, 1, 0, 99, 150, -3};
  Coverage coverage;
  int mismatches = 0;
  const int count = 40000;
  for (int i = 0; i < count; ++i) {
    ApplyCase c;
    const std::vector<char> bytes = PickByteSet(rng);
    c.rules = rng.OneIn(8) ? builtIn : RandomRules(rng, bytes);
    c.text = RandomText(rng, bytes, c.rules, rng.OneIn(20) ? 0 : rng.Between(1, 40));
    // Mostly where some pattern stands, so that rules apply and chain.
    std::vector<int> matching;
    // A position is added once for every rule whose pattern stands there, so places where several
    // rules compete are picked more often.
    for (int p = 0; p <= static_cast<int>(c.text.size()); ++p)
      for (const ModelRule& rule : c.rules)
        if (StandsAt(c.text, p, rule.pattern)) matching.push_back(p);
    // With a match to pick from, about three cases in four use one; the rest take any position, so
    // that places where nothing applies are compared too.
    c.pos = !matching.empty() && !rng.OneIn(4) ? rng.Pick(matching) : rng.Between(0, static_cast<int>(c.text.size()));
    c.percentage = rng.Pick(percentages);
    c.seed = static_cast<std::uint32_t>(rng.Next());
    const ApplyResult model = ApplyModel(c, &coverage);
    const ApplyResult real = ApplyReal(c, BuildMode(c.rules));
    if (Same(model, real)) continue;
    if (mismatches++ == 0) ADD_FAILURE() << "case " << i << "\n" << ReportApply(c);
  }
  EXPECT_EQ(mismatches, 0) << "of " << count << " cases";
  EXPECT_GT(coverage.refused, 0);
  for (int action = 0; action < 4; ++action) EXPECT_GT(coverage.actions[action], 0) << "action " << action;
  EXPECT_GT(coverage.emptyReplacementThenRule, 0);
  EXPECT_GT(coverage.emptyReplacementAlone, 0);
  EXPECT_GT(coverage.ruleWithoutAlternativesMatched, 0);
}

// ---------------------------------------------------------------------------
// The strips on their own

TEST(PassModel, StripsMatchTheModelOnTextsRichInDelimiters) {
  static const std::vector<std::string> pieces = {
      "<", ">", "/", "*", "/*", "*/", "//", "\r\n", "\n", "\r", "a", " ", "\x81\x42", "\x82\xA0",
      std::string(1, '\0'), "<!--", "-->", "/*/", "**", "//\r\n"};
  CCaseRandom rng(kMasterSeed ^ 4);
  Coverage coverage;
  const int count = 30000;
  // Pairs a real strip with its model. Mismatches are counted for each strip apart, so that a
  // failure in one does not hide the first report of the other.
  struct {
    const char* name;
    void (*real)(std::string&);
    void (*model)(std::string&, Coverage*);
    int mismatches;
  } strips[] = {{"StripTags", StripTags, ModelStripTags, 0},
                {"StripComments", StripComments, ModelStripComments, 0}};
  for (int i = 0; i < count; ++i) {
    // A few pieces make each text, so that one delimiter or another dominates.
    std::vector<std::string> alphabet;
    const int size = rng.Between(2, 6);
    // Picks may repeat, which weights a text further towards one piece.
    for (int k = 0; k < size; ++k) alphabet.push_back(rng.Pick(pieces));
    const int length = rng.OneIn(50) ? rng.Between(1000, 5000) : rng.Between(0, 120);
    std::string text;
    while (static_cast<int>(text.size()) < length) text += rng.Pick(alphabet);
    for (auto& strip : strips) {
      // Both strips start from the unstripped text; neither sees what the other left.
      std::string model = text;
      strip.model(model, &coverage);
      std::string real = text;
      strip.real(real);
      if (model == real) continue;
      if (strip.mismatches++ > 0) continue;
      std::string small = text;
      // Shrinks against this strip alone and without coverage, so that the counters below speak
      // for the generated texts.
      ShrinkText(small, [&](const std::string& shorter, std::size_t, std::size_t) {
        std::string m = shorter, r = shorter;
        strip.model(m, nullptr);
        strip.real(r);
        return m != r;
      });
      std::string m = small, r = small;
      strip.model(m, nullptr);
      strip.real(r);
      ADD_FAILURE() << strip.name << " differs from the model, case " << i << "\ntext  " << Hex(small)
                    << "\nmodel " << Hex(m) << "\nreal  " << Hex(r) << "\n";
    }
  }
  for (const auto& strip : strips) EXPECT_EQ(strip.mismatches, 0) << strip.name << ", of " << count << " texts";
  // Cases where a removal brings the next delimiter to the same place, or a closer or line end is
  // missing, are the easiest to get wrong, so the texts must have reached them.
  EXPECT_GT(coverage.tagAgainAtSamePlace, 0);
  EXPECT_GT(coverage.unclosedTag, 0);
  EXPECT_GT(coverage.blockAgainAtSamePlace, 0);
  EXPECT_GT(coverage.unclosedBlock, 0);
  EXPECT_GT(coverage.lineAfterBlockAtSamePlace, 0);
  EXPECT_GT(coverage.lineEndCrLf, 0);
  EXPECT_GT(coverage.lineEndLf, 0);
  EXPECT_GT(coverage.lineWithoutEnd, 0);
}

// ---------------------------------------------------------------------------
// The model itself, on cases whose outcome is known, so that a mismatch above
// points at the real code and not at the model.

TEST(PassModel, TheModelGivesTheKnownResults) {
  const struct {
    std::string text;
    std::string stripped;
  } comments[] = {
      {"// note\n", "\n"},
      {"//\n", "\n"},
      {"//\r\n", "\r\n"},
      {"x; // note\r\ny", "x; \r\ny"},
      {"/* a */// b\r\n", "\r\n"},
      {"a /* b // c */ d", "a  d"},
      {"/*/ x */", ""},
      {"x; // note", "x; // note"},
      {"/* unclosed // x\n", "/* unclosed \n"},  // line comments after it still go
  };
  for (const auto& c : comments) {
    std::string text = c.text;
    ModelStripComments(text, nullptr);
    EXPECT_EQ(text, c.stripped) << Hex(c.text);
  }
  // "<a>", "<b>" and "<d>" go; the ">" after "e" has no opener and the last "<" no closer, so both
  // stay.
  std::string tags = "<a><b>c<d>e>f<g";
  ModelStripTags(tags, nullptr);
  EXPECT_EQ(tags, "ce>f<g");

  // Progress: 10 bytes, whose quotients go 0, 10, 20, ..., give two steps at
  // each of ten visits; a replacement at position 3 that carries the walk to
  // 24 of 117 bytes gives the steps for 5 to 20 at that one visit, and single
  // steps after it; an empty text gives none.
  const ModelRules jump = {{"abc", {{0, std::string(20, 'y')}}}};
  const struct {
    std::string text;
    ModelRules rules;
    long severalAtOnce;
  } walks[] = {{std::string(10, 'x'), {}, 10}, {"xxxabc" + std::string(94, 'x'), jump, 1}};
  for (const auto& w : walks) {
    std::string t = w.text;
    CRecordedProgress progress;
    // Fresh for each walk, so that the count below belongs to this walk alone.
    Coverage coverage;
    ModelTransformText(t, w.rules, 4, false, false, progress, 1, &coverage);
    EXPECT_EQ(progress.steps, 20);
    // SetStep and SetPos, then the twenty steps: 2 + 20 = 22.
    EXPECT_EQ(progress.calls.size(), 22u);
    EXPECT_EQ(progress.calls.front(), "SetStep 5");
    EXPECT_EQ(progress.calls[1], "SetPos 0");
    EXPECT_EQ(coverage.severalStepsAtOneVisit, w.severalAtOnce) << Hex(w.text);
  }
  std::string empty;
  CRecordedProgress progress;
  ModelTransformText(empty, {}, 4, false, false, progress, 1, nullptr);
  // The two opening calls come even for an empty text, with no step after them.
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"SetStep 5", "SetPos 0"}));

  // Two "ます" deleted in turn at position 0, leaving "。".
  std::string masu = Sjis("ますます。");
  // The first deletion moves the second "ます" to position 0, so the walk has to try that position
  // again before it moves on; otherwise one "ます" would be left.
  CRecordedProgress ignored;
  ModelTransformText(masu, {{Sjis("ます"), {{3, ""}}}}, 4, false, false, ignored, 7, nullptr);
  EXPECT_EQ(masu, Sjis("。"));
}

}  // namespace

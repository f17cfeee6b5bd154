// The pass's list of changes held against the plain model: the same changes,
// with the same rule, alternative and line, their output mapped through the
// strips; and the list replayed on the input gives the walk's result.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mode_rule.h"
#include "pass/change_list.h"
#include "pass/transform_text.h"
#include "testing/pass_cases.h"
#include "testing/pass_fakes.h"
#include "testing/pass_model.h"

namespace {

using namespace pass_model;

class CKeptChanges final : public CChangeSink {
 public:
  void Take(const CChange& change) override { changes.push_back(change); }
  CChangeList changes;
};

// Each alternative gets a line of its own, as a mode file would give it.
void NumberLines(ModelRules& rules) {
  int line = 1;
  for (ModelRule& rule : rules)
    for (ModelAlternative& alternative : rule.alternatives) alternative.line = line++;
}

// The walk's result rebuilt from the input and the changes alone; empty,
// with a failure added, when a change does not fit the input or the rules.
std::string Replay(const std::string& input, const CChangeList& changes, const ModelRules& rules) {
  std::string out;
  std::size_t copied = 0;
  for (const CChange& change : changes) {
    const ModelRule& rule = rules.at(change.rule);
    const std::string& text = rule.alternatives.at(change.alternative).text;
    if (change.inputOffset < copied || change.patternLength != rule.pattern.size() ||
        input.compare(change.inputOffset, change.patternLength, rule.pattern) != 0) {
      ADD_FAILURE() << "change at " << change.inputOffset << " does not fit rule " << change.rule;
      return {};
    }
    out.append(input, copied, change.inputOffset - copied);
    copied = change.inputOffset + change.patternLength;
    switch (change.action) {
      case CModeRule::actionReplace: out += text; break;
      case CModeRule::actionInsertBefore:
        out += text;
        copied = change.inputOffset;  // the pattern follows the text
        break;
      case CModeRule::actionInsertAfter: out += rule.pattern + text; break;
      default: break;
    }
  }
  return out + input.substr(copied);
}

std::string Describe(const CChange& c) {
  std::ostringstream out;
  out << "{in " << c.inputOffset << "+" << c.patternLength << ", out " << c.outputOffset << "+" << c.outputLength
      << ", action " << c.action << ", rule " << c.rule << ", alternative " << c.alternative << ", line " << c.modeLine
      << "}";
  return out.str();
}

std::string Describe(const ModelChange& c) {
  std::ostringstream out;
  out << "{at " << c.position << ", out " << c.outputOffset << "+" << c.outputLength << ", action " << c.action
      << ", rule " << c.rule << ", alternative " << c.alternative << ", line " << c.line << "}";
  return out.str();
}

// What the model says of the facts both keep.
bool SameChange(const CChange& real, const ModelChange& model) {
  return real.action == model.action && static_cast<int>(real.rule) == model.rule &&
         static_cast<int>(real.alternative) == model.alternative && real.modeLine == model.line &&
         static_cast<long>(real.outputOffset) == model.outputOffset &&
         static_cast<long>(real.outputLength) == model.outputLength;
}

::testing::AssertionResult SameChanges(const CChangeList& real, const ModelChanges& model) {
  if (real.size() != model.size())
    return ::testing::AssertionFailure() << real.size() << " changes, the model made " << model.size();
  for (std::size_t i = 0; i < real.size(); ++i) {
    if (!SameChange(real[i], model[i]))
      return ::testing::AssertionFailure()
             << "change " << i << ": " << Describe(real[i]) << ", the model's " << Describe(model[i]);
  }
  return ::testing::AssertionSuccess();
}

struct ChangeCoverage {
  long actions[4] = {};
  long droppedThenActed = 0;  // an empty replacement, then another rule at the same place
  long textStrippedAway = 0;  // a change that wrote bytes, none of which the strips left
  long textPartlyStripped = 0;
};

void Count(const CChangeList& changes, const ModelRules& rules, ChangeCoverage& coverage) {
  const auto written = [&](const CChange& c) {
    return c.action == CModeRule::actionDelete ? 0 : rules[c.rule].alternatives[c.alternative].text.size();
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const CChange& c = changes[i];
    ++coverage.actions[c.action];
    if (written(c) > 0 && c.outputLength == 0) ++coverage.textStrippedAway;
    if (c.outputLength > 0 && c.outputLength < written(c)) ++coverage.textPartlyStripped;
    // The walk moves past a position it changed, so a change that begins
    // where the one before ended was made at the same visit.
    const bool sameVisit = i > 0 && changes[i - 1].inputOffset + changes[i - 1].patternLength == c.inputOffset;
    if (sameVisit && changes[i - 1].action == CModeRule::actionReplace && written(changes[i - 1]) == 0 &&
        written(c) > 0)
      ++coverage.droppedThenActed;
  }
}

void CheckCase(const PassCase& c, int index, ChangeCoverage& coverage) {
  SCOPED_TRACE(::testing::Message() << "case " << index << ", seed " << c.seed << ", level " << c.level << ", tags "
                                    << c.stripTags << ", comments " << c.stripComments << "\n"
                                    << pass_model::Describe(c.rules) << "text " << Hex(c.text));
  const CMode mode = BuildMode(c.rules);
  CNoProgress progress;

  std::string walked = c.text;
  ModelChanges beforeStrips;
  ModelTransformText(walked, c.rules, c.level, false, false, progress, c.seed, nullptr, &beforeStrips);
  std::string stripped = c.text;
  ModelChanges afterStrips;
  ModelTransformText(stripped, c.rules, c.level, c.stripTags, c.stripComments, progress, c.seed, nullptr, &afterStrips);

  CChangeList listed;
  ASSERT_EQ(TransformedText(c.text, mode, c.level, c.stripTags, c.stripComments, progress, c.seed, &listed), stripped);
  ASSERT_TRUE(SameChanges(listed, afterStrips));
  ASSERT_EQ(Replay(c.text, listed, c.rules), walked);
  Count(listed, c.rules, coverage);

  CKeptText sent;
  CChangeList sentList;
  ASSERT_TRUE(
      TransformTextTo(c.text, mode, c.level, c.stripTags, c.stripComments, progress, c.seed, sent, &sentList).ok());
  ASSERT_EQ(sent.text, stripped);
  ASSERT_TRUE(SameChanges(sentList, afterStrips)) << "handed to a sink";

  // Handed on as the walk makes them, before the strips.
  CKeptText streamed;
  CKeptChanges kept;
  ASSERT_TRUE(
      TransformTextTo(c.text, mode, c.level, c.stripTags, c.stripComments, progress, c.seed, streamed, kept).ok());
  ASSERT_EQ(streamed.text, stripped);
  ASSERT_TRUE(SameChanges(kept.changes, beforeStrips)) << "handed on one by one";
}

TEST(ChangeList, MatchesTheModelOnRandomModesWithAndWithoutTheStrips) {
  CCaseRandom rng(0xC4A96E5ull);
  ChangeCoverage coverage;
  for (int i = 0; i < 3000; ++i) {
    PassCase c = RandomPassCase(rng);
    NumberLines(c.rules);
    // The strips half of the time, so that changes meet tags and comments.
    if (rng.OneIn(2)) {
      c.stripTags = rng.OneIn(2);
      c.stripComments = !c.stripTags || rng.OneIn(2);
    }
    CheckCase(c, i, coverage);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (int action = 0; action < 4; ++action) EXPECT_GT(coverage.actions[action], 0) << "action " << action;
  EXPECT_GT(coverage.droppedThenActed, 0);
  EXPECT_GT(coverage.textStrippedAway, 0);
  EXPECT_GT(coverage.textPartlyStripped, 0);
}

// A long text, whose list grows many times past what it first had room
// for, with the built-in mode, which comes from no file.
TEST(ChangeList, OfALongTextWithTheBuiltInModeReplaysToItsResultAndHasNoLines) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += i % 7 == 0 ? "\r\n" : "\x82\xC5\x82\xB7\x81\x42\x82\xDC\x82\xB7\x81\x41";  // です。ます、
  const ModelRules builtIn = RulesOf(CMode());
  CNoProgress progress;
  std::string model = text;
  ModelChanges modelChanges;
  ModelTransformText(model, builtIn, 4, false, false, progress, 9u, nullptr, &modelChanges);

  CChangeList changes;
  ASSERT_EQ(TransformedText(text, CMode(), 4, false, false, progress, 9u, &changes), model);
  ASSERT_GT(changes.size(), 1000u);
  EXPECT_TRUE(SameChanges(changes, modelChanges));
  EXPECT_EQ(Replay(text, changes, builtIn), model);
  for (const CChange& change : changes) ASSERT_EQ(change.modeLine, 0) << Describe(change);
}

TEST(ChangeList, IsEmptiedFirstAndStaysEmptyWhenNothingChanges) {
  CNoProgress progress;
  CChangeList changes = {CChange{1, 1, 1, 1, 0, 0, 0, 3}};
  EXPECT_EQ(TransformedText("plain", CMode(), 4, false, false, progress, 1u, &changes), "plain");
  EXPECT_TRUE(changes.empty());
}

}  // namespace

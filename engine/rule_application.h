#ifndef QUIPSTER_ENGINE_RULE_APPLICATION_H_
#define QUIPSTER_ENGINE_RULE_APPLICATION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mode_rule.h"
#include "engine/rule_index.h"

// What the rules of a mode do at one position of a text, decided without
// touching the text. First `dropped` bytes vanish (patterns that were replaced
// by an empty text, after which the later rules were tried on what followed);
// then `action` is carried out on the `patternLength` bytes that follow, with
// `text`, which points into the mode's storage (its rules, or the index the
// rules were found with), unchanged while the mode is. What each action does
// is told here once, for rule application at a position and for the pass
// alike.
struct CRuleOutcome {
  static constexpr int kNoAction = -1;

  std::size_t dropped = 0;
  int action = kNoAction;
  std::size_t patternLength = 0;
  std::string_view text;

  bool ChangesText() const { return dropped != 0 || action != kNoAction; }

  // How many bytes from the position on the change takes away.
  std::size_t Consumed() const { return dropped + patternLength; }

  // What the action leaves where its pattern stood, in order: the pattern
  // kept before the text, the text, the pattern kept after it; and whether
  // the walk looks at the same position again (after a deletion) rather
  // than past what was written and the byte after it.
  struct Effect {
    bool patternBeforeText;
    bool text;
    bool patternAfterText;
    bool samePositionAgain;
  };
  Effect GetEffect() const { return kEffects[action + 1]; }

  // Hands `append(bytes, count)` what stands in place of the consumed
  // bytes. `rest` is the text from the position on, as the rules saw it.
  template <typename Append>
  void WriteChange(std::string_view rest, Append&& append) const {
    const Effect effect = GetEffect();
    if (effect.patternBeforeText) append(rest.data() + dropped, patternLength);
    if (effect.text) append(text.data(), text.size());
    if (effect.patternAfterText) append(rest.data() + dropped, patternLength);
  }
  // How many bytes WriteChange hands on.
  std::size_t Written() const {
    const Effect effect = GetEffect();
    return (effect.text ? text.size() : 0) + (effect.patternBeforeText || effect.patternAfterText ? patternLength : 0);
  }

  // How far the walk moves on, less one: what was written in place (0 for
  // no action, the text's length for a replacement, text plus pattern for an
  // insertion), but -1 for a deletion, so that what followed is looked at
  // at once.
  int Result() const { return GetEffect().samePositionAgain ? -1 : static_cast<int>(Written()); }

 private:
  // By action code, from kNoAction (only dropped patterns) on.
  static constexpr Effect kEffects[] = {
      {false, false, false, false},  // no action: nothing written
      {false, true, false, false},   // replace: the text
      {false, true, true, false},    // insert before: the text, then the pattern
      {true, true, false, false},    // insert after: the pattern, then the text
      {false, false, false, true},   // delete: nothing, and the same position again
  };
};

// What ApplyRules tells a caller that keeps a record of its choices: each
// alternative it drew, in order, the dropped empty replacements first.
// `dropped` is how many bytes from the position on the patterns dropped
// before this one took.
struct CRuleChoice {
  std::size_t dropped;
  std::size_t patternLength;
  std::uint32_t rule;
  std::uint32_t alternative;
  std::int32_t action;
  std::string_view text;
};

// A recorder that keeps nothing, so that a walk without one is compiled as
// if there were no recording at all.
struct CNoRuleChoices {
  void Record(const CRuleChoice&) {}
};

// ApplyRules for an index that TriesInTurn() (kInTurn) or does not.
template <bool kInTurn, typename Random, typename Recorder = CNoRuleChoices>
CRuleOutcome ApplyRulesOfIndex(const std::vector<CModeRule>& rules, const CRuleIndex& index, std::string_view rest,
                               Random& random, Recorder&& recorder = {}) {
  CRuleOutcome outcome;
  std::uint32_t untried = 0;  // rules before this one had their turn at this position
  for (;;) {
    const CRuleIndex::Found found = index.FirstRuleAt<kInTurn>(rules, rest, untried);
    if (found.rule == CRuleIndex::kNoRule) return outcome;
    // In 32 bits: a 64-bit division costs several times as much, and none
    // for the one alternative most rules have.
    const std::uint32_t draw = static_cast<std::uint32_t>(random.Draw());
    const std::uint32_t count = index.AlternativeCount<kInTurn>(rules, found);
    const std::uint32_t k = count == 1 ? 0 : draw % count;
    const CRuleIndex::Alternative alternative = index.AlternativeOf<kInTurn>(rules, found, k);
    recorder.Record({outcome.dropped, found.patternLength, found.rule, k, alternative.action, alternative.text});
    if (alternative.action == CModeRule::actionReplace && alternative.text.empty()) {
      // The pattern is gone and nothing moves the walk on, so the later
      // rules get their turn at the same position, on the bytes that
      // followed it.
      outcome.dropped += found.patternLength;
      rest.remove_prefix(found.patternLength);
      untried = found.rule + 1;
      continue;
    }
    outcome.action = alternative.action;
    outcome.patternLength = found.patternLength;
    outcome.text = alternative.text;
    return outcome;
  }
}

// The rule part of CMode::ApplyAt, shared with the pass: the mode's `rules`
// at the text `rest` that starts at a position, after the percentage draw
// let the position through. Draws once for each rule that applies: the
// first rule (in rule order) that `index`, an index of `rules` as they
// stand, finds at the position. `Random` is any type with `int Draw()`;
// `recorder`, any type with `void Record(const CRuleChoice&)`, is told each
// alternative drawn.
template <typename Random, typename Recorder = CNoRuleChoices>
CRuleOutcome ApplyRules(const std::vector<CModeRule>& rules, const CRuleIndex& index, std::string_view rest,
                        Random& random, Recorder&& recorder = {}) {
  return index.TriesInTurn() ? ApplyRulesOfIndex<true>(rules, index, rest, random, recorder)
                             : ApplyRulesOfIndex<false>(rules, index, rest, random, recorder);
}

#endif  // QUIPSTER_ENGINE_RULE_APPLICATION_H_

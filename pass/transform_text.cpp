// The transformation pass.
//
// The walk offers position e to the rules and moves on to e + result + 1.
// Whatever a rule does, it changes the text only at or after e, and the next
// position lies past everything it inserted, so every position the walk visits
// is the start of an unvisited suffix of the original text. That lets the pass
// read the original text once and build the result as it goes, instead of
// rebuilding the whole text at every change: with out the finished bytes and
// s the original offset of the position,
//
//   text = out + source[copied, s) + source[s, n)   (source[copied, s) unchanged)
//   e = out.size() + (s - copied),   L = out.size() + (n - copied).

#include "pass/transform_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/compiled_mode.h"
#include "engine/mode.h"
#include "engine/pattern_filter.h"
#include "engine/random_source.h"
#include "engine/rule_application.h"
#include "engine/rule_index.h"
#include "pass/change_list.h"
#include "pass/progress_sink.h"
#include "pass/strip_text.h"
#include "pass/text_sink.h"

namespace {

// Reports the bar's twenty steps: one for each threshold 5, 10, ..., 100 per
// cent that the walk reaches or jumps over, the rest when the walk ends, so
// that the bar always ends full. An empty text gets none.
class CProgressSteps {
 public:
  explicit CProgressSteps(CProgressSink& sink) : m_sink(sink) {}

  // The walk is at position e of a text of length L.
  void Reach(std::int64_t e, std::int64_t length) {
    if (length <= 0) return;
    while (m_nThreshold <= 100 && e * 100 >= m_nThreshold * length) Step();
  }

  // The smallest position at which Reach steps for a text of length L.
  std::int64_t NextStepAt(std::int64_t length) const {
    if (m_nThreshold > 100 || length <= 0) return INT64_MAX;
    // Unsigned, as both are positive: a multiplication and a shift, without
    // the steps a signed quotient takes. Due after every change.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(m_nThreshold * length + 99) / 100u);
  }

  // Between the steps, at least every CProgressSink::kPulseSpan positions.
  void Pulse() { m_sink.Pulse(); }

  void Finish(bool textWasEmpty) {
    if (textWasEmpty) return;
    while (m_nThreshold <= 100) Step();
  }

 private:
  void Step() {
    m_sink.StepIt();
    m_nThreshold += 5;
  }

  CProgressSink& m_sink;
  std::int64_t m_nThreshold = 5;
};

// The walk's result, whole or in pieces handed to a sink. Most pieces are
// short (an alternative's text, a run of a few dozen bytes between two
// changes), so short copies are made inline instead of through a call each.
class COutput {
 public:
  // The whole result, in a buffer grown as needed.
  explicit COutput(std::size_t expected) { m_buffer.resize(expected); }
  // The result in pieces of at most kPiece bytes, through a buffer of that
  // size; longer runs of the text go to the sink as they stand.
  explicit COutput(CTextSink& sink) : m_pSink(&sink) { m_buffer.resize(kPiece); }

  // Every byte appended so far.
  std::size_t Size() const { return m_nHanded + m_nUsed; }

  __attribute__((always_inline)) void Append(const char* bytes, std::size_t count) {
    if (m_buffer.size() - m_nUsed < count) [[unlikely]] {
      if (Overflow(bytes, count)) return;
    }
    char* to = m_buffer.data() + m_nUsed;
    m_nUsed += count;
    // Two copies of a fixed size that may overlap cover any count between
    // that size and twice it.
    if (count >= 16) {
      std::memcpy(to, bytes, count);
    } else if (count >= 8) {
      CopyFixed<8>(to, bytes);
      CopyFixed<8>(to + count - 8, bytes + count - 8);
    } else if (count >= 4) {
      CopyFixed<4>(to, bytes);
      CopyFixed<4>(to + count - 4, bytes + count - 4);
    } else if (count > 0) {
      to[0] = bytes[0];
      to[count / 2] = bytes[count / 2];
      to[count - 1] = bytes[count - 1];
    }
  }
  void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }

  // The whole result; with a sink, hands it the rest and returns nothing.
  std::string Finish() {
    if (m_pSink != nullptr) {
      Hand(m_buffer.data(), m_nUsed);
      m_nUsed = 0;
      return {};
    }
    m_buffer.resize(m_nUsed);
    return std::move(m_buffer);
  }

  // The first error the sink reported; what came after it was dropped.
  const CStatus& Error() const { return m_error; }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  // Makes room for `count` more bytes: grows the buffer, or hands the
  // sink what it holds. True when the bytes were handed on themselves.
  __attribute__((noinline)) bool Overflow(const char* bytes, std::size_t count) {
    if (m_pSink == nullptr) {
      m_buffer.resize(std::max(2 * m_buffer.size(), m_nUsed + count));
      return false;
    }
    Hand(m_buffer.data(), m_nUsed);
    m_nUsed = 0;
    if (count <= m_buffer.size() / 2) return false;
    Hand(bytes, count);
    return true;
  }

  void Hand(const char* bytes, std::size_t count) {
    m_nHanded += count;
    if (count == 0 || !m_error.ok()) return;
    m_error = m_pSink->Write(std::string_view(bytes, count));
  }

  template <std::size_t kSize>
  static void CopyFixed(char* to, const char* from) {
    char piece[kSize];
    std::memcpy(piece, from, kSize);
    std::memcpy(to, piece, kSize);
  }

  CTextSink* m_pSink = nullptr;
  std::string m_buffer;
  std::size_t m_nUsed = 0;
  std::size_t m_nHanded = 0;  // bytes handed to the sink
  CStatus m_error;
};

// The mode file line of every alternative of a mode, in one array: a
// change looks its line up here rather than in its rule, whose alternatives
// lie elsewhere in memory for each rule, which in a mode of many rules
// costs a cache miss or two per change.
class CAlternativeLines {
 public:
  explicit CAlternativeLines(const std::vector<CModeRule>& rules) {
    m_first.reserve(rules.size());
    for (const CModeRule& rule : rules) {
      m_first.push_back(static_cast<std::uint32_t>(m_lines.size()));
      m_lines.insert(m_lines.end(), rule.GetLines().begin(), rule.GetLines().end());
    }
  }
  int Of(std::uint32_t rule, std::uint32_t alternative) const { return m_lines[m_first[rule] + alternative]; }

 private:
  std::vector<std::uint32_t> m_first;  // by rule, where its alternatives' lines begin
  std::vector<int> m_lines;
};

// Where the walk puts its changes: nowhere, a list, a sink. The walk leaves
// the line out; those that keep changes fill it in.
struct CNoChanges {
  void Take(const CChange&) {}
};
class CChangesToList {
 public:
  // For a walk over `length` bytes with `rules`.
  CChangesToList(CChangeList& list, const std::vector<CModeRule>& rules, std::size_t length)
      : m_list(list), m_lines(rules), m_nLength(length) {
    list.reserve(length / 1024 + 64);
  }

  void Take(CChange change) {
    change.modeLine = m_lines.Of(change.rule, change.alternative);
    if (m_list.size() == m_list.capacity()) [[unlikely]] Grow(change.inputOffset);
    // The list's fresh memory is asked for a few cache lines ahead, so
    // that filling it waits less in between the walk's reads.
    constexpr std::size_t kAhead = 24;
    if (m_list.capacity() - m_list.size() > kAhead) __builtin_prefetch(m_list.data() + m_list.size() + kAhead, 1, 0);
    m_list.push_back(change);
  }

 private:
  // Makes room for the changes the rest of the text, from `input` on, is
  // likely to have, as many per byte as the text had so far, and a little
  // more: a list grown by doubling would be copied and given fresh memory
  // several times over, which costs more than the walk that fills it. At
  // least half as many again, so that growing stays rare however the
  // changes are spread.
  __attribute__((noinline)) void Grow(std::size_t input) {
    const std::size_t sofar = m_list.size();
    const double perByte = static_cast<double>(sofar) / static_cast<double>(std::max<std::size_t>(input, 1));
    const auto expected = static_cast<std::size_t>(perByte * static_cast<double>(m_nLength) * 1.0625);
    m_list.reserve(std::max(expected, sofar + sofar / 2 + 64));
  }

  CChangeList& m_list;
  const CAlternativeLines m_lines;
  const std::size_t m_nLength;
};
struct CChangesToSink {
  CChangeSink& sink;
  const CAlternativeLines lines;
  void Take(CChange change) {
    change.modeLine = lines.Of(change.rule, change.alternative);
    sink.Take(change);
  }
};

// Turns the alternatives the rules drew at one position into changes: the
// position is `input` in the source, and in the walk's result it follows
// what `out` holds and the source from `copied` up to it.
template <typename Changes>
struct CChangeRecorder {
  Changes& changes;
  const COutput& out;
  std::size_t input;
  std::size_t copied;

  void Record(const CRuleChoice& choice) {
    // Dropped patterns wrote nothing, so every choice at the position
    // starts from the same point of the result.
    const std::size_t output = out.Size() + (input - copied);
    const bool keepsPatternBefore = choice.action == CModeRule::actionInsertAfter;
    const bool writesText = choice.action != CModeRule::actionDelete;
    changes.Take({input + choice.dropped, choice.patternLength,
                  output + (keepsPatternBefore ? choice.patternLength : 0), writesText ? choice.text.size() : 0,
                  choice.action, choice.rule, choice.alternative, 0});
  }
};

// ApplyRules at `rest`, position `input` of the source, its choices going
// to `changes` as changes (CChangeRecorder tells the rest). Without changes
// to keep, ApplyRules as it stands, nothing computed for the changes even
// if it would go unused, so that the walk compiles as if there were no
// recording.
template <typename Changes>
inline __attribute__((always_inline)) CRuleOutcome ApplyRulesRecording(const std::vector<CModeRule>& rules,
                                                                       const CRuleIndex& index, std::string_view rest,
                                                                       CLcgRandom& random, Changes& changes,
                                                                       const COutput& out, std::size_t input,
                                                                       std::size_t copied) {
  if constexpr (std::is_same_v<Changes, CNoChanges>) {
    return ApplyRules(rules, index, rest, random);
  } else {
    return ApplyRules(rules, index, rest, random, CChangeRecorder<Changes>{changes, out, input, copied});
  }
}

// The walk over `source`, its result going to `out` and its changes to
// `changes`.
template <typename Changes>
void Walk(std::string_view source, const CMode& mode, int percentage, std::uint32_t seed, CProgressSteps& steps,
          COutput& out, Changes&& changes) {
  // Only this copy of the generator ever has its address taken, so that the
  // one the walk draws from can live in a register.
  CLcgRandom random(seed);
  // Made once for the mode as it stands, and shared by every pass with it.
  const CCompiledMode& compiled = mode.Compiled();
  const std::vector<CModeRule>& rules = mode.GetRules();
  const CRuleIndex& index = compiled.Index();
  CCandidateScanner candidates(compiled.Filter(), source);
  const std::size_t n = source.size();
  std::size_t s = 0;
  std::size_t copied = 0;

  // e - s and L, which change only when a rule changes the text.
  std::int64_t shift = 0;
  std::int64_t length = static_cast<std::int64_t>(n);
  std::int64_t stepAt = 0;  // the next step is due when s reaches it
  const auto retarget = [&] {
    const std::int64_t next = steps.NextStepAt(length);
    stepAt = next == INT64_MAX ? INT64_MAX : next - shift;
  };
  retarget();
  std::size_t pulseAt = CProgressSink::kPulseSpan;
  // In an encoding where a pattern could stand inside a character, a rule
  // applies only where one begins; like a position the draw turns away, one
  // inside a character has its draw and nothing more.
  const bool onlyAtCharacterStarts = EncodingInfo(mode.GetEncoding()).patternsCanStartInside;
  CCharacterStarts starts(source, mode.GetEncoding());
  const bool everyDrawPasses = percentage >= 100;
  const unsigned passesBelow = percentage > 0 ? static_cast<unsigned>(percentage) : 0u;

  while (s <= n) {
    if (s >= pulseAt) {
      steps.Pulse();
      pulseAt = s + CProgressSink::kPulseSpan;
    }
    if (static_cast<std::int64_t>(s) >= stepAt) {
      steps.Reach(static_cast<std::int64_t>(s) + shift, length);
      retarget();
    }
    // A position where no rule can apply draws once, and that draw decides
    // nothing: pass over such positions in one go, up to the next step or
    // pulse.
    const std::size_t limit = std::min(
        stepAt <= static_cast<std::int64_t>(n) ? static_cast<std::size_t>(stepAt) : n + 1, pulseAt);
    const std::size_t candidate = candidates.Next(s, limit);
    random.Skip(candidate - s);
    s = candidate;
    if (s == limit) continue;

    // Every draw lets the position through at 100 per cent, where the draw
    // only moves the generator on.
    const unsigned draw = static_cast<unsigned>(random.Draw());
    if ((!everyDrawPasses && draw % 100u >= passesBelow) || (onlyAtCharacterStarts && !starts.IsStart(s))) {
      ++s;
      continue;
    }
    const std::string_view rest = source.substr(s);
    CLcgRandom forRules = random;
    const CRuleOutcome outcome =
        ApplyRulesRecording(rules, index, rest, forRules, changes, out, s, copied);
    random = forRules;
    if (!outcome.ChangesText()) {
      ++s;
      continue;
    }

    out.Append(source.data() + copied, s - copied);
    // What the action writes, as CRuleOutcome tells it, but for a pattern
    // kept after the text: that goes out with the run that follows.
    const CRuleOutcome::Effect effect = outcome.GetEffect();
    const std::size_t pattern = outcome.patternLength;
    if (effect.patternBeforeText) out.Append(rest.data() + outcome.dropped, pattern);
    if (effect.text) out.Append(outcome.text);
    s += outcome.Consumed();
    copied = effect.patternAfterText ? s - pattern : s;
    if (!effect.samePositionAgain) ++s;  // the byte after what was written is passed over
    shift = static_cast<std::int64_t>(out.Size()) - static_cast<std::int64_t>(copied);
    length = shift + static_cast<std::int64_t>(n);
    retarget();
  }
  out.Append(source.data() + copied, n - copied);
}

}  // namespace

int PercentageOfLevel(int level) {
  static constexpr int kPercentages[] = {5, 25, 50, 75, 100};
  constexpr int kDefaultLevel = 2;
  const bool defined = level >= 0 && level < static_cast<int>(std::size(kPercentages));
  return kPercentages[defined ? level : kDefaultLevel];
}

void TransformText(std::string& text, const CMode& mode, int level, bool stripTags, bool stripComments,
                   CProgressSink& progress) {
  TransformText(text, mode, level, stripTags, stripComments, progress,
                static_cast<std::uint32_t>(std::time(nullptr)));
}

namespace {

// The pass without the strips: the bar set up, the walk, the bar filled.
template <typename Changes>
void Pass(std::string_view text, const CMode& mode, int level, CProgressSink& progress, std::uint32_t seed,
          COutput& out, Changes&& changes) {
  progress.SetStep(5);
  progress.SetPos(0);
  CProgressSteps steps(progress);
  Walk(text, mode, PercentageOfLevel(level), seed, steps, out, changes);
  steps.Finish(text.empty());
}

// The pass, its changes going to the end of `changes` when that is not null.
void PassListing(std::string_view text, const CMode& mode, int level, CProgressSink& progress, std::uint32_t seed,
                 COutput& out, CChangeList* changes) {
  if (changes == nullptr) return Pass(text, mode, level, progress, seed, out, CNoChanges{});
  Pass(text, mode, level, progress, seed, out, CChangesToList(*changes, mode.GetRules(), text.size()));
}

// Offsets into a strip's input mapped to its output, asked for in order.
class COffsetMap {
 public:
  explicit COffsetMap(const CStripRemovals& removals) : m_removals(removals) {}

  // Where `offset` went: a removed byte goes where its removal began.
  std::size_t Map(std::size_t offset) {
    while (m_nNext < m_removals.size() && m_removals[m_nNext].second <= offset) {
      m_nRemoved += m_removals[m_nNext].second - m_removals[m_nNext].first;
      ++m_nNext;
    }
    const bool removed = m_nNext < m_removals.size() && m_removals[m_nNext].first < offset;
    return (removed ? m_removals[m_nNext].first : offset) - m_nRemoved;
  }

 private:
  const CStripRemovals& m_removals;
  std::size_t m_nNext = 0;     // the first removal that may end after the offsets asked for
  std::size_t m_nRemoved = 0;  // the bytes of those before it
};

// Moves the changes' output offsets through a strip: what it removed of a
// change's text no longer counts. The walk's changes go from left to right
// in the output, their starts and ends alike.
void MapThroughStrip(CChangeList& changes, const CStripRemovals& removals) {
  if (removals.empty()) return;
  COffsetMap starts(removals);
  COffsetMap ends(removals);
  for (CChange& change : changes) {
    const std::size_t end = ends.Map(change.outputOffset + change.outputLength);
    change.outputOffset = starts.Map(change.outputOffset);
    change.outputLength = end - change.outputOffset;
  }
}

// The removals the strips asked for make, when there is a list to map.
struct CStripRecord {
  CStripRemovals tags;
  CStripRemovals comments;

  void MapChanges(CChangeList& changes) const {
    MapThroughStrip(changes, tags);
    MapThroughStrip(changes, comments);
  }
};

}  // namespace

void TransformText(std::string& text, const CMode& mode, int level, bool stripTags, bool stripComments,
                   CProgressSink& progress, std::uint32_t seed) {
  TransformText(text, mode, level, stripTags, stripComments, progress, seed, nullptr);
}

void TransformText(std::string& text, const CMode& mode, int level, bool stripTags, bool stripComments,
                   CProgressSink& progress, std::uint32_t seed, CChangeList* changes) {
  std::string result = TransformedText(text, mode, level, stripTags, stripComments, progress, seed, changes);
  text.swap(result);
}

std::string TransformedText(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                            CProgressSink& progress, std::uint32_t seed) {
  return TransformedText(text, mode, level, stripTags, stripComments, progress, seed, nullptr);
}

std::string TransformedText(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                            CProgressSink& progress, std::uint32_t seed, CChangeList* changes) {
  if (changes != nullptr) changes->clear();
  COutput out(text.size() + text.size() / 4 + 64);
  PassListing(text, mode, level, progress, seed, out, changes);
  std::string result = out.Finish();
  CStripRecord removals;
  if (stripTags) StripTagsNotingRemovals(result, changes != nullptr ? &removals.tags : nullptr);
  if (stripComments) StripCommentsNotingRemovals(result, changes != nullptr ? &removals.comments : nullptr);
  if (changes != nullptr) removals.MapChanges(*changes);
  return result;
}

namespace {

// Runs of any length gathered into pieces for a sink, as the walk's are.
class CGatheringSink final : public CTextSink {
 public:
  explicit CGatheringSink(CTextSink& sink) : m_out(sink) {}
  CStatus Write(std::string_view bytes) override {
    m_out.Append(bytes);
    return m_out.Error();
  }
  CStatus Finish() {
    m_out.Finish();
    return m_out.Error();
  }

 private:
  COutput m_out;
};

// TransformTextTo with the walk's changes going to `changes`; the strips'
// removals go to `removals` when that is not null.
template <typename Changes>
CStatus PassTo(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
               CProgressSink& progress, std::uint32_t seed, CTextSink& sink, Changes&& changes,
               CStripRecord* removals) {
  if (!stripTags && !stripComments) {
    COutput out(sink);
    Pass(text, mode, level, progress, seed, out, changes);
    out.Finish();
    return out.Error();
  }
  // The walk's pieces go through the strips, tags first, which hand on the
  // runs that stay, many of them short: those are gathered into pieces
  // again.
  CGatheringSink gathered(sink);
  CStripSink strips(stripTags, stripComments, gathered);
  if (removals != nullptr) strips.RecordRemovalsIn(&removals->tags, &removals->comments);
  COutput out(strips);
  Pass(text, mode, level, progress, seed, out, changes);
  out.Finish();
  // Every failure comes from the sink, and the first is kept with it.
  (void)strips.Finish();
  return gathered.Finish();
}

}  // namespace

CStatus TransformTextTo(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                        CProgressSink& progress, std::uint32_t seed, CTextSink& sink) {
  return PassTo(text, mode, level, stripTags, stripComments, progress, seed, sink, CNoChanges{}, nullptr);
}

CStatus TransformTextTo(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                        CProgressSink& progress, std::uint32_t seed, CTextSink& sink, CChangeList* changes) {
  if (changes == nullptr) return TransformTextTo(text, mode, level, stripTags, stripComments, progress, seed, sink);
  changes->clear();
  CStripRecord removals;
  CStatus written = PassTo(text, mode, level, stripTags, stripComments, progress, seed, sink,
                           CChangesToList(*changes, mode.GetRules(), text.size()), &removals);
  removals.MapChanges(*changes);
  return written;
}

CStatus TransformTextTo(std::string_view text, const CMode& mode, int level, bool stripTags, bool stripComments,
                        CProgressSink& progress, std::uint32_t seed, CTextSink& sink, CChangeSink& changes) {
  return PassTo(text, mode, level, stripTags, stripComments, progress, seed, sink,
                CChangesToSink{changes, CAlternativeLines(mode.GetRules())}, nullptr);
}

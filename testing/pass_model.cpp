/*
 * ModelTransformText walks a text from its start, lets ModelApplyAt try the rules at each offset
 * it visits, moves on by the value that returns, then strips tags and after them comments. The
 * random choices all come from one generator passed by reference, so the number and order of draws
 * are part of the result. The text is edited in place. A parallel list of offsets shrinks with it
 * during the strips and then moves the recorded changes to where their output ended up. Coverage
 * and the change list only record; they don't influence the text.
 */
#include "testing/pass_model.h"

#include <algorithm>
#include <sstream>

namespace pass_model {
namespace {

// CString-like clamped substrings.
std::string Left(const std::string& s, long n) {
  if (n <= 0) return std::string();
  return s.substr(0, std::min<std::size_t>(static_cast<std::size_t>(n), s.size()));
}

// An offset at or past the end gives an empty string, where substr would throw for one beyond the
// size.
std::string Mid(const std::string& s, long from) {
  if (from < 0) from = 0;
  if (static_cast<std::size_t>(from) >= s.size()) return std::string();
  return s.substr(static_cast<std::size_t>(from));
}

// False when the second byte would lie past the end, so callers may ask at the last byte or at the
// length itself.
bool TwoBytesAt(const std::string& text, long i, char first, char second) {
  return i >= 0 && i + 1 < static_cast<long>(text.size()) && text[static_cast<std::size_t>(i)] == first &&
         text[static_cast<std::size_t>(i + 1)] == second;
}

int ClampAction(int action) { return action < 0 ? 0 : action > 3 ? 3 : action; }

}  // namespace

int ModelApplyAt(std::string& text, int pos, int percentage, const ModelRules& rules, CRandomSource& random,
                 Coverage* coverage) {
  return ModelApplyAt(text, pos, percentage, rules, random, coverage, nullptr);
}

// Tries the rules in order and stops at the first change with a non-zero result. The result is
// what the caller adds to its own step of one: the bytes to pass over, 0 when nothing was applied
// or only empty replacements were, -1 after a deletion.
int ModelApplyAt(std::string& text, int pos, int percentage, const ModelRules& rules, CRandomSource& random,
                 Coverage* coverage, ModelChanges* changes) {
  // This draw is spent on each visit, whether or not a rule matches. With percentage 25, a draw of
  // 130 leaves 30 and is refused, one of 124 leaves 24 and goes on; 100 refuses nothing.
  if (random.Draw() % 100 >= percentage) {
    if (coverage) ++coverage->refused;
    return 0;
  }
  int result = 0;
  bool replacedByEmpty = false;
  for (std::size_t r = 0; r < rules.size(); ++r) {
    const ModelRule& rule = rules[r];
    if (!StandsAt(text, pos, rule.pattern)) continue;
    if (rule.alternatives.empty()) {
      if (coverage) ++coverage->ruleWithoutAlternativesMatched;
      continue;
    }
    // Each matching rule that has alternatives costs one draw, even with a single alternative to
    // choose from. Skipping it there would shift every later choice.
    const int k = random.Draw() % static_cast<int>(rule.alternatives.size());
    const ModelAlternative& alternative = rule.alternatives[static_cast<std::size_t>(k)];
    const int action = ClampAction(alternative.action);
    const int P = static_cast<int>(rule.pattern.size());
    const int T = static_cast<int>(alternative.text.size());
    std::string rebuilt;
    switch (action) {
      case 0:
        rebuilt = Left(text, pos) + alternative.text + Mid(text, pos + P);
        result = T;
        break;
      case 1:
        rebuilt = Left(text, pos) + alternative.text + Mid(text, pos);
        result = T + P;
        break;
      case 2:
        rebuilt = Left(text, pos + P) + alternative.text + Mid(text, pos + P);
        result = T + P;
        break;
      default:
        rebuilt = Left(text, pos) + Mid(text, pos + P);
        result = -1;
        break;
    }
    text = rebuilt;
    if (changes) {
      const long written = action == 3 ? 0 : T;
      // The insertion after the pattern (action 2) writes behind the P pattern bytes, the others
      // at pos; a deletion writes nothing, whatever text its alternative carries.
      changes->push_back({pos, static_cast<int>(r), k, action, alternative.line, action == 2 ? pos + P : pos, written});
    }
    if (coverage) {
      ++coverage->actions[action];
      if (action != alternative.action) ++coverage->clampedActions;
      if (replacedByEmpty) ++coverage->emptyReplacementThenRule;
    }
    if (result != 0) return result;
    // A zero result doesn't end the visit: the following rules are tried at the same pos, against
    // the text as already changed.
    replacedByEmpty = true;
  }
  if (coverage && replacedByEmpty) ++coverage->emptyReplacementAlone;
  return result;
}

CMode BuildMode(const ModelRules& rules) {
  CMode mode;
  mode.ClearRules();
  for (const ModelRule& r : rules) {
    CModeRule rule;
    rule.SetPattern(r.pattern);
    for (const ModelAlternative& a : r.alternatives) rule.AddAlternative(a.action, a.text, a.line);
    mode.AppendRule(rule);
  }
  return mode;
}

ModelRules RulesOf(const CMode& mode) {
  ModelRules rules;
  // Actions, texts and lines are parallel lists: entry k of each describes alternative k.
  for (const CModeRule& rule : mode.GetRules()) {
    ModelRule r{rule.GetPattern(), {}};
    for (std::size_t k = 0; k < rule.GetTexts().size(); ++k)
      r.alternatives.push_back({rule.GetActions()[k], rule.GetTexts()[k], rule.GetLines()[k]});
    rules.push_back(r);
  }
  return rules;
}

bool StandsAt(const std::string& text, long pos, const std::string& pattern) {
  const long length = static_cast<long>(text.size());
  const long patternLength = static_cast<long>(pattern.size());
  // Also keeps the loop below inside the text. An empty pattern stands at every offset from 0 up
  // to and including the length.
  if (pos < 0 || length - pos < patternLength) return false;
  for (long i = 0; i < patternLength; ++i)
    if (text[static_cast<std::size_t>(pos + i)] != pattern[static_cast<std::size_t>(i)]) return false;
  return true;
}

int ModelPercentage(int level) {
  static const int table[5] = {5, 25, 50, 75, 100};
  // Levels outside 0..4 get 50, the same as level 2.
  return level >= 0 && level <= 4 ? table[level] : 50;
}

void ModelStripTags(std::string& text, Coverage* coverage) {
  std::vector<long> origins(text.size());
  ModelStripTags(text, coverage, origins);
}

void ModelStripTags(std::string& text, Coverage* coverage, std::vector<long>& origins) {
  long i = 0;
  long length = static_cast<long>(text.size());
  while (i <= length) {
    if (i < length && text[static_cast<std::size_t>(i)] == '<') {
      // Each round removes up to the nearest '>' and looks again at the same offset: "<a><b>x"
      // becomes "<b>x", then "x". Without a '>' the '<' stays and the walk steps over it.
      for (int round = 0;; ++round) {
        long j = -1;
        for (long k = i; k < length; ++k)
          if (text[static_cast<std::size_t>(k)] == '>') {
            j = k;
            break;
          }
        if (j < 0) {
          if (coverage) ++coverage->unclosedTag;
          break;
        }
        text = Left(text, i) + Mid(text, j + 1);
        // Must cut exactly the bytes just cut from the text, so that entry n keeps describing byte
        // n.
        origins.erase(origins.begin() + i, origins.begin() + j + 1);
        length = static_cast<long>(text.size());
        if (coverage && round > 0) ++coverage->tagAgainAtSamePlace;
        if (!(i < length && text[static_cast<std::size_t>(i)] == '<')) break;
      }
    }
    ++i;
  }
}

void ModelStripComments(std::string& text, Coverage* coverage) {
  std::vector<long> origins(text.size());
  ModelStripComments(text, coverage, origins);
}

void ModelStripComments(std::string& text, Coverage* coverage, std::vector<long>& origins) {
  long i = 0;
  long length = static_cast<long>(text.size());
  while (i <= length) {
    bool removedBlock = false;
    if (TwoBytesAt(text, i, '/', '*')) {
      for (int round = 0;; ++round) {
        long j = -1;
        for (long k = i + 2; k + 1 < length; ++k)
          if (TwoBytesAt(text, k, '*', '/')) {
            j = k;
            break;
          }
        if (j < 0) {
          if (coverage) ++coverage->unclosedBlock;
          break;
        }
        text = Left(text, i) + Mid(text, j + 2);
        origins.erase(origins.begin() + i, origins.begin() + j + 2);
        length = static_cast<long>(text.size());
        removedBlock = true;
        if (coverage && round > 0) ++coverage->blockAgainAtSamePlace;
        if (!TwoBytesAt(text, i, '/', '*')) break;
      }
    }
    if (TwoBytesAt(text, i, '/', '/')) {
      if (coverage && removedBlock) ++coverage->lineAfterBlockAtSamePlace;
      for (;;) {
        long j = -1;
        for (long k = i; k < length; ++k)
          if (text[static_cast<std::size_t>(k)] == '\n') {
            j = k;
            break;
          }
        if (j < 0) {
          if (coverage) ++coverage->lineWithoutEnd;
          break;
        }
        // The line end stays whole: the CR of a CR LF, or the bare LF.
        const bool crLf = text[static_cast<std::size_t>(j - 1)] == '\r';
        // Both slashes come before j, so j - 1 is still within the comment and never before i.
        const long end = crLf ? j - 1 : j;
        if (coverage) ++(crLf ? coverage->lineEndCrLf : coverage->lineEndLf);
        text = Left(text, i) + Mid(text, end);
        origins.erase(origins.begin() + i, origins.begin() + end);
        length = static_cast<long>(text.size());
        if (!TwoBytesAt(text, i, '/', '/')) break;
      }
    }
    ++i;
  }
}

void ModelTransformText(std::string& text, const ModelRules& rules, int level, bool stripTags,
                        bool stripComments, CProgressSink& progress, std::uint32_t seed,
                        Coverage* coverage) {
  ModelTransformText(text, rules, level, stripTags, stripComments, progress, seed, coverage, nullptr);
}

namespace {

// Moves the changes' output through the strips: with `origins` the offset
// before the strips of each byte that stayed, a change's text is what stayed
// of it, starting after the bytes that stayed before it.
void MapThroughStrips(ModelChanges& changes, const std::vector<long>& origins) {
  // With origins 0 1 5 6 7, a change that wrote bytes 4 to 6 has two survivors before it and two
  // of its own, so offset 4, length 3 becomes offset 2, length 2. A change stripped entirely keeps
  // length 0.
  for (ModelChange& change : changes) {
    const long end = change.outputOffset + change.outputLength;
    long before = 0;
    long within = 0;
    for (const long origin : origins) {
      if (origin < change.outputOffset)
        ++before;
      else if (origin < end)
        ++within;
    }
    change.outputOffset = before;
    change.outputLength = within;
  }
}

}  // namespace

void ModelTransformText(std::string& text, const ModelRules& rules, int level, bool stripTags, bool stripComments,
                        CProgressSink& progress, std::uint32_t seed, Coverage* coverage, ModelChanges* changes) {
  CModelRandom random(seed);
  const int percentage = ModelPercentage(level);
  progress.SetStep(5);
  progress.SetPos(0);
  long length = static_cast<long>(text.size());
  const bool startedEmpty = length == 0;
  long e = 0;
  int t = 5;  // the next threshold, in per cent of the walk
  // The offset equal to the length is visited too, so even an empty text costs a draw.
  while (e <= length) {
    // Every threshold reached or jumped over gets its step now, so the bar
    // never stops short; what the walk leaves over comes after it.
    int steps = 0;
    // The length test prevents a division by zero once the walk has emptied the text. At offset 4
    // of 40 bytes the walk stands at 10 per cent, so the thresholds 5 and 10 both step now.
    while (length > 0 && t <= 100 && static_cast<std::int64_t>(e) * 100 / length >= t) {
      progress.StepIt();
      t += 5;
      ++steps;
    }
    if (coverage && steps > 1) ++coverage->severalStepsAtOneVisit;
    const int d = ModelApplyAt(text, static_cast<int>(e), percentage, rules, random, coverage, changes);
    // A replacement of 3 bytes at offset 10 continues at 14; a deletion there returns -1 and
    // visits 10 again. The offset never falls, so outputs already recorded keep their place during
    // the walk.
    e = e + d + 1;
    length = static_cast<long>(text.size());
  }
  if (!startedEmpty) {
    if (coverage && t <= 100) ++coverage->stepsAfterTheWalk;
    if (coverage && length == 0) ++coverage->walkEmptiedText;
    // Brings a text that wasn't empty at the start to 20 steps in total; an empty one gets none.
    for (; t <= 100; t += 5) progress.StepIt();
  }
  // Numbered only after the walk, because the recorded output offsets refer to the text as the
  // walk leaves it.
  std::vector<long> origins(text.size());
  for (std::size_t i = 0; i < origins.size(); ++i) origins[i] = static_cast<long>(i);
  if (stripTags) ModelStripTags(text, coverage, origins);
  if (stripComments) ModelStripComments(text, coverage, origins);
  if (changes) MapThroughStrips(*changes, origins);
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    // Without the cast, bytes from 0x80 up could be negative and index outside the digits.
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out + "] (" + std::to_string(bytes.size()) + " bytes)";
}

std::string Describe(const ModelRules& rules) {
  std::ostringstream out;
  out << rules.size() << " rule(s)\n";
  for (std::size_t r = 0; r < rules.size(); ++r) {
    out << "  rule " << r << ": pattern " << Hex(rules[r].pattern);
    if (rules[r].alternatives.empty()) out << ", no alternatives";
    out << "\n";
    // Prints the action as given, before clamping.
    for (std::size_t k = 0; k < rules[r].alternatives.size(); ++k)
      out << "    alternative " << k << ": action " << rules[r].alternatives[k].action << ", text "
          << Hex(rules[r].alternatives[k].text) << "\n";
  }
  return out.str();
}

}  // namespace pass_model

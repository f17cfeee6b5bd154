#ifndef QUIPSTER_TESTING_PASS_MODEL_H_
#define QUIPSTER_TESTING_PASS_MODEL_H_

// A plain model of rule application, the pass and the strips, for
// differential tests and fuzzing. It does everything the slow, literal way:
// every change rebuilds the whole text, the walk re-reads the length after
// every visit and every search runs from its opener to the end of the text.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/mode.h"
#include "engine/random_source.h"
#include "pass/progress_sink.h"

namespace pass_model {

struct ModelAlternative {
  int action;  // as handed to AddAlternative, possibly outside 0..3
  std::string text;
  int line = 0;  // the mode file line it is said to come from
};

struct ModelRule {
  std::string pattern;
  std::vector<ModelAlternative> alternatives;
};

using ModelRules = std::vector<ModelRule>;

// The mode that holds exactly these rules, and the rules of a mode.
CMode BuildMode(const ModelRules& rules);
ModelRules RulesOf(const CMode& mode);

// The generator, written out: state := state * 214013 + 2531011 mod 2^32; draw := (state >> 16) & 0x7FFF.
class CModelRandom final : public CRandomSource {
 public:
  explicit CModelRandom(std::uint32_t seed) : m_nState(seed) {}
  int Draw() override {
    m_nState = static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_nState) * 214013u + 2531011u) & 0xFFFFFFFFu);
    ++m_nDrawn;
    return static_cast<int>((m_nState >> 16) & 0x7FFF);
  }
  int Drawn() const { return m_nDrawn; }

 private:
  std::uint32_t m_nState;
  int m_nDrawn = 0;
};

// How often the generated cases reached each path of the model; the tests
// require every path to be reached, so a generator that drifts off them fails.
struct Coverage {
  long refused = 0;
  long actions[4] = {};
  long emptyReplacementThenRule = 0;  // a later rule applied after an empty replacement
  long emptyReplacementAlone = 0;
  long ruleWithoutAlternativesMatched = 0;
  long clampedActions = 0;
  long walkEmptiedText = 0;
  long severalStepsAtOneVisit = 0;
  long stepsAfterTheWalk = 0;
  long tagAgainAtSamePlace = 0;
  long unclosedTag = 0;
  long blockAgainAtSamePlace = 0;
  long unclosedBlock = 0;
  long lineAfterBlockAtSamePlace = 0;
  long lineEndCrLf = 0;
  long lineEndLf = 0;
  long lineWithoutEnd = 0;
};

// Whether `pattern` stands at `pos` of `text`; nothing past the end matches.
bool StandsAt(const std::string& text, long pos, const std::string& pattern);

// A change the model made: the alternative `alternative` of rule `rule`
// carried out, its action clamped, on the pattern at `position` of the text
// as it stood; where the text it wrote went ([outputOffset, +outputLength)
// of the text as it stood after the change, and after the strips once the
// pass has made them), and the line of the alternative.
struct ModelChange {
  long position;
  int rule;
  int alternative;
  int action;
  int line;
  long outputOffset;
  long outputLength;
};
using ModelChanges = std::vector<ModelChange>;

// ApplyAt, the pass and the strips, the literal way. `coverage` and
// `changes` may be null.
int ModelApplyAt(std::string& text, int pos, int percentage, const ModelRules& rules, CRandomSource& random,
                 Coverage* coverage);
int ModelApplyAt(std::string& text, int pos, int percentage, const ModelRules& rules, CRandomSource& random,
                 Coverage* coverage, ModelChanges* changes);
int ModelPercentage(int level);
void ModelStripTags(std::string& text, Coverage* coverage);
void ModelStripComments(std::string& text, Coverage* coverage);
// The strips, each byte's entry of `origins` (as long as the text) removed
// with it.
void ModelStripTags(std::string& text, Coverage* coverage, std::vector<long>& origins);
void ModelStripComments(std::string& text, Coverage* coverage, std::vector<long>& origins);
void ModelTransformText(std::string& text, const ModelRules& rules, int level, bool stripTags, bool stripComments,
                        CProgressSink& progress, std::uint32_t seed, Coverage* coverage);
void ModelTransformText(std::string& text, const ModelRules& rules, int level, bool stripTags, bool stripComments,
                        CProgressSink& progress, std::uint32_t seed, Coverage* coverage, ModelChanges* changes);

// Bytes in hexadecimal with their count, and a mode's rules, for reports.
std::string Hex(const std::string& bytes);
std::string Describe(const ModelRules& rules);

}  // namespace pass_model

#endif  // QUIPSTER_TESTING_PASS_MODEL_H_

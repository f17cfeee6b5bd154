#ifndef QUIPSTER_PASS_CHANGE_LIST_H_
#define QUIPSTER_PASS_CHANGE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <vector>

// One change the pass made: a rule's alternative carried out on a pattern
// that stood in the input. The walk makes its changes from left to right, so
// in a list both offsets never go down from one change to the next.
//
// Every pattern the pass acts on stands in the input as it was given: a
// change never acts on what an earlier one wrote. An empty replacement that
// was dropped before the rule that acted at the same position is a change of
// its own (a replacement with outputLength 0), listed before that rule's.
struct CChange {
  // Where the pattern stood in the input, and its length there. For an
  // insertion after, where the pattern began, not where the text went in.
  std::size_t inputOffset;
  std::size_t patternLength;
  // Where the text the rule wrote stands in the output, and its length:
  // only the inserted or replacing text, never the pattern kept beside it.
  // A deletion or an empty replacement wrote nothing: a point (length 0)
  // where its pattern was. After the strips, both are those of the
  // stripped output; a change whose text the strips removed whole stays in
  // the list, with length 0 at the point where its text would have been.
  std::size_t outputOffset;
  std::size_t outputLength;
  std::int32_t action;        // CModeRule::Action
  std::uint32_t rule;         // index into the mode's GetRules()
  std::uint32_t alternative;  // index of the alternative drawn
  int modeLine;               // the alternative's mode file line, 0 for none (the built-in mode)
};

using CChangeList = std::vector<CChange>;

// Where the pass hands each change as the walk makes it, for a caller that
// would rather not hold them all (a report written as the pass goes).
// Offsets into the output are those of the walk's output, before any strip.
class CChangeSink {
 public:
  virtual ~CChangeSink() = default;
  virtual void Take(const CChange& change) = 0;
};

#endif  // QUIPSTER_PASS_CHANGE_LIST_H_

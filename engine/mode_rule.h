#ifndef QUIPSTER_ENGINE_MODE_RULE_H_
#define QUIPSTER_ENGINE_MODE_RULE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// A read-only view of one of a rule's arrays, valid until the rule changes.
// Compares element by element, with another view or with a vector.
template <typename T>
class CRuleArray : public std::span<const T> {
 public:
  using const_iterator = typename std::span<const T>::iterator;
  using std::span<const T>::span;

  friend bool operator==(CRuleArray a, CRuleArray b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }
};

// One joke rule: a pattern (bytes in the mode's encoding) and its ordered
// alternatives. An alternative is an action code and a text; alternative k is
// entry k of the arrays, which always have the same length. Order matters: a
// random draw picks an alternative by its index. Each alternative also keeps
// the mode file line it came from (0 for none), for messages. Copies are deep
// (plain value semantics).
//
// Nearly every rule of a large mode has one alternative, which the rule
// holds itself: only a second one allocates arrays.
class CModeRule {
 public:
  enum Action : std::int32_t {
    actionReplace = 0,       // the pattern is replaced by the text
    actionInsertBefore = 1,  // the text goes in front of the pattern
    actionInsertAfter = 2,   // the text goes behind the pattern
    actionDelete = 3,        // the pattern is removed; the text is unused
  };

  CModeRule() = default;
  CModeRule(const CModeRule& other);
  CModeRule& operator=(const CModeRule& other);
  // A rule moved from has no alternatives, as the arrays it held would not.
  CModeRule(CModeRule&& other) noexcept;
  CModeRule& operator=(CModeRule&& other) noexcept;
  ~CModeRule() = default;

  void SetPattern(std::string pattern) { m_strPattern = std::move(pattern); }
  const std::string& GetPattern() const { return m_strPattern; }

  // Appends an alternative. The action is clamped into 0..3 first, so only
  // the four codes above are ever stored. Adding n alternatives takes time
  // linear in n. When it throws (out of memory), the rule is unchanged.
  void AddAlternative(int action, std::string text, int line = 0);

  // Makes room for `count` alternatives in all, so that adding up to that
  // many moves nothing; for a producer that knows how many will come.
  void ReserveAlternatives(std::size_t count);

  CRuleArray<std::int32_t> GetActions() const {
    return m_many ? CRuleArray<std::int32_t>(m_many->actions) : CRuleArray<std::int32_t>(&m_nFirstAction, InlineCount());
  }
  // Its size is the number of alternatives.
  CRuleArray<std::string> GetTexts() const {
    return m_many ? CRuleArray<std::string>(m_many->texts) : CRuleArray<std::string>(&m_strFirstText, InlineCount());
  }
  CRuleArray<int> GetLines() const {
    return m_many ? CRuleArray<int>(m_many->lines) : CRuleArray<int>(&m_nFirstLine, InlineCount());
  }

 private:
  // All the alternatives of a rule that has, or made room for, two or more.
  struct Many {
    std::vector<std::string> texts;
    std::vector<std::int32_t> actions;
    std::vector<int> lines;
  };

  std::size_t InlineCount() const { return m_bHasFirst ? 1 : 0; }
  // Moves the alternatives into arrays with room for `count`, at least the
  // number there is.
  void MoveToMany(std::size_t count);

  std::string m_strPattern;
  // The one alternative, while there is no more than one (and no Many).
  std::string m_strFirstText;
  std::int32_t m_nFirstAction = actionReplace;
  int m_nFirstLine = 0;
  bool m_bHasFirst = false;
  std::unique_ptr<Many> m_many;
};

#endif  // QUIPSTER_ENGINE_MODE_RULE_H_

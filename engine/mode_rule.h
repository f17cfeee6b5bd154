#ifndef QUIPSTER_ENGINE_MODE_RULE_H_
#define QUIPSTER_ENGINE_MODE_RULE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One joke rule: a pattern (bytes in the mode's encoding) and its ordered
// alternatives. An alternative is an action code and a text; alternative k is
// entry k of the arrays, which always have the same length. Order matters: a
// random draw picks an alternative by its index. Each alternative also keeps
// the mode file line it came from (0 for none), for messages. Copies are deep
// (plain value semantics).
class CModeRule {
 public:
  enum Action : std::int32_t {
    actionReplace = 0,       // the pattern is replaced by the text
    actionInsertBefore = 1,  // the text goes in front of the pattern
    actionInsertAfter = 2,   // the text goes behind the pattern
    actionDelete = 3,        // the pattern is removed; the text is unused
  };

  void SetPattern(std::string pattern) { m_strPattern = std::move(pattern); }
  const std::string& GetPattern() const { return m_strPattern; }

  // Appends an alternative. The action is clamped into 0..3 first, so only
  // the four codes above are ever stored. Adding n alternatives takes time
  // linear in n. When it throws (out of memory), the rule is unchanged.
  void AddAlternative(int action, std::string text, int line = 0);

  // Makes room for `count` alternatives in all, so that adding up to that
  // many moves nothing; for a producer that knows how many will come.
  void ReserveAlternatives(std::size_t count);

  const std::vector<std::int32_t>& GetActions() const { return m_actions; }
  // Its size is the number of alternatives.
  const std::vector<std::string>& GetTexts() const { return m_texts; }
  const std::vector<int>& GetLines() const { return m_lines; }

 private:
  std::vector<std::int32_t> m_actions;
  std::string m_strPattern;
  std::vector<std::string> m_texts;
  std::vector<int> m_lines;
};

#endif  // QUIPSTER_ENGINE_MODE_RULE_H_

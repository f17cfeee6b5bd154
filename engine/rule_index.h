#ifndef QUIPSTER_ENGINE_RULE_INDEX_H_
#define QUIPSTER_ENGINE_RULE_INDEX_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/mode_rule.h"

// Whether `rest` begins with `pattern`. Patterns are short: comparing byte by
// byte beats calling memcmp, and the first byte rules out most.
inline bool PatternStandsAt(const std::string& pattern, std::string_view rest) {
  if (pattern.size() > rest.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != rest[i]) return false;
  }
  return true;
}

// Finds, for the text that starts at a position, the first rule of a mode
// (in rule order) whose pattern stands there, looking the patterns up whole:
// a trie of all the patterns, walked from the position byte by byte while
// some pattern goes on, so that a position costs about as many steps as the
// longest pattern that begins there is long, however many rules the mode
// has and however many of them share their first bytes. A mode of a few
// rules has them tried in turn instead.
//
// Rules without alternatives are left out: they never apply. Patterns may
// repeat (a mode written in another encoding can make two the same); each
// rule is found in its turn.
//
// Built in time about linear in the patterns' bytes, with a cell of 16 bytes
// for each byte of every distinct prefix; build a new one when the rules
// change (CCompiledMode holds one). Never changes after.
class CRuleIndex {
 public:
  static constexpr std::uint32_t kNoRule = UINT32_MAX;

  explicit CRuleIndex(const std::vector<CModeRule>& rules);

  // An index that tries every rule in turn: what ApplyAt uses for its one
  // position, where building an index would cost more than it saves.
  static CRuleIndex EveryRuleInTurn() { return CRuleIndex(); }

  // A rule found at a position: its index, the length of its pattern, and
  // where the index keeps its alternatives (see AlternativeOf).
  struct Found {
    std::uint32_t rule;  // kNoRule for none
    std::uint32_t alternativeCount;
    std::uint32_t firstAlternative;
    std::size_t patternLength;
  };

  // The lowest index r >= `untried` of a rule of `rules` (the rules the
  // index was built from) that has alternatives and whose pattern stands at
  // the start of `rest`.
  Found FirstRuleAt(const std::vector<CModeRule>& rules, std::string_view rest, std::uint32_t untried) const {
    if (m_cells.empty()) return FirstRuleInTurn(rules, rest, untried);
    const Cell* const cells = m_cells.data();
    const auto* const bytes = reinterpret_cast<const unsigned char*>(rest.data());
    Found best{kNoRule, 0, 0, 0};
    std::uint32_t state = kRoot;
    for (std::size_t i = 0;; ++i) {
      const std::uint32_t base = cells[state].base;
      if (base & kEnds) [[unlikely]] {
        const Ends& ends = m_ends[state];
        if (ends.rule >= untried) {
          if (ends.rule < best.rule) best = {ends.rule, ends.alternativeCount, ends.firstAlternative, i};
          if (base & kComesFirst) break;
        } else {
          const std::uint32_t later = LaterRule(state, untried);
          if (later < best.rule) best = {later, AlternativeCountOf(later), m_firstAlternative[later], i};
        }
      }
      if (i == rest.size()) break;
      const std::uint32_t next = (base ^ bytes[i]) & kBaseBits;
      if (cells[next].parent != state) break;
      state = next;
    }
    return best;
  }

  // Alternative `k` of the rule `found` in `rules`: its action and its text,
  // which stays as long as the index.
  struct Alternative {
    std::string_view text;
    std::int32_t action;
  };
  Alternative AlternativeOf(const std::vector<CModeRule>& rules, const Found& found, std::uint32_t k) const {
    if (m_cells.empty()) return {rules[found.rule].GetTexts()[k], rules[found.rule].GetActions()[k]};
    const StoredAlternative& stored = m_alternatives[found.firstAlternative + k];
    return {std::string_view(stored.text, stored.length), stored.action};
  }

 private:
  // A node of the trie: the prefix that the bytes on the way to it spell.
  // Node `parent`'s child for byte b is the cell base ^ b of the parent, if
  // that cell's parent is the node (a double-array trie; the xor keeps all
  // the children of a node in one block of 256 cells). Eight bytes, so that
  // many fit the caches: what a node ends is told apart, in m_ends.
  struct Cell {
    std::uint32_t base;    // and the flags below
    std::uint32_t parent;  // kFree for a cell that is no node
  };
  static constexpr std::uint32_t kEnds = std::uint32_t{1} << 31;        // a pattern is this prefix
  static constexpr std::uint32_t kComesFirst = std::uint32_t{1} << 30;  // its first rule before all below
  static constexpr std::uint32_t kBaseBits = kComesFirst - 1;
  // Of the cell of the same index that ends a pattern: its first rule.
  struct Ends {
    std::uint32_t rule;
    std::uint32_t alternativeCount;
    std::uint32_t firstAlternative;
  };
  struct StoredAlternative {
    const char* text;  // in m_texts
    std::uint32_t length;
    std::int32_t action;
  };
  static constexpr std::uint32_t kRoot = 0;  // the empty prefix
  static constexpr std::uint32_t kFree = UINT32_MAX;
  static constexpr std::uint32_t kNoParent = UINT32_MAX - 1;  // the root's

  friend class CRuleTrieBuilder;

  CRuleIndex() = default;

  static Found FirstRuleInTurn(const std::vector<CModeRule>& rules, std::string_view rest, std::uint32_t untried);
  // The first rule from `untried` on of the pattern of node `state`, whose
  // first rule comes before `untried`.
  std::uint32_t LaterRule(std::uint32_t state, std::uint32_t untried) const;
  std::uint32_t AlternativeCountOf(std::uint32_t rule) const {
    return m_firstAlternative[rule + 1] - m_firstAlternative[rule];
  }
  void CopyAlternatives(const std::vector<CModeRule>& rules);

  std::vector<Cell> m_cells;  // none: every rule is tried in turn
  std::vector<Ends> m_ends;
  // (node, rule) for the second and later rules of a repeated pattern,
  // ascending.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_laterRules;
  // The alternatives of rule r are m_alternatives[m_firstAlternative[r] ..
  // m_firstAlternative[r + 1]), in order, their texts kept in m_texts: in
  // a few places, which the pass reaches more quickly than the rules'. The
  // trie has the first and the count of each pattern's first rule.
  std::vector<std::uint32_t> m_firstAlternative;
  std::vector<StoredAlternative> m_alternatives;
  std::string m_texts;
};

#endif  // QUIPSTER_ENGINE_RULE_INDEX_H_

#ifndef QUIPSTER_ENGINE_RULE_INDEX_H_
#define QUIPSTER_ENGINE_RULE_INDEX_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// Built in time about linear in the patterns' bytes, with a cell of 8 bytes
// for each byte of the prefixes that patterns share and a record of each rule
// (its pattern and alternatives); build a new one when the rules change
// (CCompiledMode holds one). Never changes after.
class CRuleIndex {
 public:
  static constexpr std::uint32_t kNoRule = UINT32_MAX;

  explicit CRuleIndex(const std::vector<CModeRule>& rules);

  // An index that tries every rule in turn: what ApplyAt uses for its one
  // position, where building an index would cost more than it saves.
  static CRuleIndex EveryRuleInTurn() { return CRuleIndex(); }

  // A rule found at a position: its index, where the index keeps the rule,
  // and the length of its pattern.
  struct Found {
    std::uint32_t rule;  // kNoRule for none
    std::uint32_t record;
    std::size_t patternLength;
  };

  // The lowest index r >= `untried` of a rule of `rules` (the rules the
  // index was built from) that has alternatives and whose pattern stands at
  // the start of `rest`.
  Found FirstRuleAt(const std::vector<CModeRule>& rules, std::string_view rest, std::uint32_t untried) const {
    return TriesInTurn() ? FirstRuleAt<true>(rules, rest, untried) : FirstRuleAt<false>(rules, rest, untried);
  }

  // Whether the index tries every rule in turn (a mode of a few rules).
  bool TriesInTurn() const { return m_cells.empty(); }

  // FirstRuleAt, AlternativeCount and AlternativeOf for an index that
  // TriesInTurn() (kInTurn) or does not, so that a caller that asked once
  // has the one way compiled in.
  template <bool kInTurn>
  Found FirstRuleAt(const std::vector<CModeRule>& rules, std::string_view rest, std::uint32_t untried) const {
    if constexpr (kInTurn) {
      for (std::size_t r = untried; r < rules.size(); ++r) {
        const std::string& pattern = rules[r].GetPattern();
        if (PatternStandsAt(pattern, rest) && !rules[r].GetTexts().empty()) {
          return {static_cast<std::uint32_t>(r), 0, pattern.size()};
        }
      }
      return {kNoRule, 0, 0};
    }
    const Cell* const cells = m_cells.data();
    const auto* const bytes = reinterpret_cast<const unsigned char*>(rest.data());
    // The best so far, in three variables rather than a Found, which keeps
    // them in registers.
    std::uint32_t bestRule = kNoRule;
    std::uint32_t bestRecord = 0;
    std::size_t bestLength = 0;
    const auto consider = [&](std::uint32_t rule, std::uint32_t record, std::size_t length) {
      if (rule < bestRule) bestRule = rule, bestRecord = record, bestLength = length;
    };
    std::uint32_t state = kRoot;
    for (std::size_t i = 0;; ++i) {
      const std::uint32_t base = cells[state].base;
      if (base & (kEnds | kLeaf)) [[unlikely]] {
        if (base & kLeaf) {
          // One pattern goes on from here: the rest of it is in its record.
          const std::uint32_t record = base & kValueBits;
          const RecordHead head = Head(record);
          if (head.patternLength <= rest.size() &&
              std::equal(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.begin() + head.patternLength,
                         Pattern(record) + i)) {
            if (head.rule >= untried) {
              consider(head.rule, record, head.patternLength);
            } else {
              const std::uint32_t later = LaterRule(state, untried);
              if (later != kNoRule) consider(later, m_recordOfRule[later], head.patternLength);
            }
          }
          break;
        }
        const std::uint32_t record = m_recordOfNode[state];
        const std::uint32_t rule = Head(record).rule;
        if (rule >= untried) {
          consider(rule, record, i);
          if (base & kComesFirst) break;
        } else {
          const std::uint32_t later = LaterRule(state, untried);
          if (later != kNoRule) consider(later, m_recordOfRule[later], i);
        }
      }
      if (i == rest.size()) break;
      const std::uint32_t next = (base ^ bytes[i]) & kValueBits;
      if (cells[next].parent != state) break;
      state = next;
    }
    return {bestRule, bestRecord, bestLength};
  }

  // The number of alternatives of the rule `found` in `rules`.
  template <bool kInTurn>
  std::uint32_t AlternativeCount(const std::vector<CModeRule>& rules, const Found& found) const {
    if constexpr (kInTurn) return static_cast<std::uint32_t>(rules[found.rule].GetTexts().size());
    return Head(found.record).alternativeCount;
  }
  std::uint32_t AlternativeCount(const std::vector<CModeRule>& rules, const Found& found) const {
    return TriesInTurn() ? AlternativeCount<true>(rules, found) : AlternativeCount<false>(rules, found);
  }

  // Alternative `k` of the rule `found` in `rules`: its action and its text,
  // which stays as long as the index.
  struct Alternative {
    std::string_view text;
    std::int32_t action;
  };
  Alternative AlternativeOf(const std::vector<CModeRule>& rules, const Found& found, std::uint32_t k) const {
    return TriesInTurn() ? AlternativeOf<true>(rules, found, k) : AlternativeOf<false>(rules, found, k);
  }
  template <bool kInTurn>
  Alternative AlternativeOf(const std::vector<CModeRule>& rules, const Found& found, std::uint32_t k) const {
    if constexpr (kInTurn) return {rules[found.rule].GetTexts()[k], rules[found.rule].GetActions()[k]};
    const RecordHead head = Head(found.record);
    if (k == 0) return {std::string_view(Pattern(found.record) + head.patternLength, head.firstLength), head.firstAction};
    const LaterAlternative& later = m_laterAlternatives[head.laterAlternatives + k - 1];
    return {std::string_view(m_laterTexts.data() + later.text, later.length), later.action};
  }

 private:
  // A node of the trie: the prefix that the bytes on the way to it spell.
  // Node `parent`'s child for byte b is the cell base ^ b of the parent, if
  // that cell's parent is the node (a double-array trie; the xor keeps all
  // the children of a node in one block of 256 cells). Eight bytes, so that
  // many fit the caches.
  struct Cell {
    // The base, or for a leaf the record of its pattern's first rule, and
    // the flags below.
    std::uint32_t base;
    std::uint32_t parent;  // kFree for a cell that is no node
  };
  // A leaf: one pattern goes on from this prefix (or is it), and the cell
  // has no children. Tried by comparing the rest of the pattern, so that a
  // pattern has cells only as far as it shares its bytes with another.
  static constexpr std::uint32_t kLeaf = std::uint32_t{1} << 31;
  // Not a leaf, and a pattern is this prefix.
  static constexpr std::uint32_t kEnds = std::uint32_t{1} << 30;
  // With kEnds: the pattern's first rule comes before all the rules of the
  // patterns that go on from it, so that a walk that found it stops.
  static constexpr std::uint32_t kComesFirst = std::uint32_t{1} << 29;
  static constexpr std::uint32_t kValueBits = kComesFirst - 1;
  static constexpr std::uint32_t kRoot = 0;  // the empty prefix
  static constexpr std::uint32_t kFree = UINT32_MAX;
  static constexpr std::uint32_t kNoParent = UINT32_MAX - 1;  // the root's

  // What the pass needs of a rule, together, in m_records from byte
  // kRecordUnit * record on: this head, then the bytes of the pattern, then
  // those of the first alternative's text. The later alternatives are kept
  // apart, as few rules have them.
  struct RecordHead {
    std::uint32_t rule;
    std::uint32_t alternativeCount;
    std::uint32_t patternLength;
    std::int32_t firstAction;
    std::uint32_t firstLength;
    std::uint32_t laterAlternatives;  // in m_laterAlternatives
  };
  struct LaterAlternative {
    std::size_t text;  // in m_laterTexts
    std::uint32_t length;
    std::int32_t action;
  };

  friend class CRuleTrieBuilder;

  CRuleIndex() = default;

  static constexpr std::size_t kRecordUnit = alignof(RecordHead);
  RecordHead Head(std::uint32_t record) const {
    RecordHead head;
    std::memcpy(&head, m_records.data() + kRecordUnit * record, sizeof head);
    return head;
  }
  const char* Pattern(std::uint32_t record) const {
    return m_records.data() + kRecordUnit * record + sizeof(RecordHead);
  }
  // The first rule from `untried` on of the pattern of node `state`, whose
  // first rule comes before `untried`.
  std::uint32_t LaterRule(std::uint32_t state, std::uint32_t untried) const;
  // The units of the record of a rule whose pattern and first text are
  // this long.
  static std::size_t RecordUnits(std::size_t patternLength, std::size_t firstLength);
  // Writes the record of every rule with alternatives, in rule order, and
  // returns how many.
  std::size_t WriteRecords(const std::vector<CModeRule>& rules);

  std::vector<Cell> m_cells;  // none: every rule is tried in turn
  // The record of the first rule of a node that ends a pattern and is no
  // leaf, by cell.
  std::vector<std::uint32_t> m_recordOfNode;
  // (node, rule) for the second and later rules of a repeated pattern,
  // ascending.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_laterRules;
  // Of the rules with alternatives, by rule.
  std::vector<std::uint32_t> m_recordOfRule;
  std::string m_records;
  std::vector<LaterAlternative> m_laterAlternatives;
  std::string m_laterTexts;
};

#endif  // QUIPSTER_ENGINE_RULE_INDEX_H_

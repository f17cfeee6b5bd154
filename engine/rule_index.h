#ifndef QUIPSTER_ENGINE_RULE_INDEX_H_
#define QUIPSTER_ENGINE_RULE_INDEX_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/mode_rule.h"

// The rules of a mode by the bytes their patterns begin with, so that at a
// position only the rules whose pattern can stand there are tried, in their
// order: a rule that does not appear for a position cannot apply there.
// Built in time linear in the rules; build a new one when they change
// (CCompiledMode holds one). A mode of a few rules has them all tried in
// turn.
class CRuleIndex {
 public:
  explicit CRuleIndex(const std::vector<CModeRule>& rules);

  // The indices, ascending, of the rules whose pattern may stand at the
  // start of `rest`: those whose first two bytes are rest's (one-byte
  // patterns: whose byte is rest's first).
  std::span<const std::uint32_t> RulesAt(std::string_view rest) const {
    if (m_bAllRules) return m_allRules;
    if (rest.size() >= 2) {
      const std::size_t pair = std::size_t{static_cast<unsigned char>(rest[0])} << 8 | static_cast<unsigned char>(rest[1]);
      return Bucket(m_pairStarts, m_pairRules, pair);
    }
    if (rest.size() == 1) return Bucket(m_singleStarts, m_singleRules, static_cast<unsigned char>(rest[0]));
    return {};
  }

  // Every rule, in order, for every position: what the index is for a mode
  // of a few rules, and for one it cannot sort (a rule with an empty
  // pattern stands everywhere).
  static CRuleIndex AllRulesOf(const std::vector<CModeRule>& rules);

 private:
  explicit CRuleIndex(std::vector<std::uint32_t> allRules) : m_bAllRules(true), m_allRules(std::move(allRules)) {}

  static std::span<const std::uint32_t> Bucket(const std::vector<std::uint32_t>& starts,
                                               const std::vector<std::uint32_t>& rules, std::size_t key) {
    return {rules.data() + starts[key], rules.data() + starts[key + 1]};
  }

  // Bucket k holds rules[starts[k] .. starts[k + 1]).
  std::vector<std::uint32_t> m_pairStarts;  // 65536 + 1: by the first two bytes
  std::vector<std::uint32_t> m_pairRules;
  std::vector<std::uint32_t> m_singleStarts;  // 256 + 1: one-byte patterns, by their byte
  std::vector<std::uint32_t> m_singleRules;
  bool m_bAllRules = false;
  std::vector<std::uint32_t> m_allRules;
};

#endif  // QUIPSTER_ENGINE_RULE_INDEX_H_

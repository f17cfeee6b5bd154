#ifndef QUIPSTER_ENGINE_COMPILED_MODE_H_
#define QUIPSTER_ENGINE_COMPILED_MODE_H_

#include <vector>

#include "engine/mode_rule.h"
#include "engine/pattern_filter.h"
#include "engine/rule_index.h"

// A mode's rules made ready for walking a long text: the filter that passes
// over the positions where no rule can stand, and the index of the rules
// that can stand at a position, for ApplyRules (rule_application.h).
// Building one takes time linear in the rules and, past a few rules, a
// table of 256 KiB; it never changes after. CMode::Compiled keeps one for
// the mode as it stands, so that every pass with the same mode shares it.
class CCompiledMode {
 public:
  explicit CCompiledMode(const std::vector<CModeRule>& rules) : m_filter(rules), m_index(rules) {}
  CCompiledMode(const CCompiledMode&) = delete;
  CCompiledMode& operator=(const CCompiledMode&) = delete;

  const CPatternFilter& Filter() const { return m_filter; }
  const CRuleIndex& Index() const { return m_index; }

 private:
  const CPatternFilter m_filter;
  const CRuleIndex m_index;
};

#endif  // QUIPSTER_ENGINE_COMPILED_MODE_H_

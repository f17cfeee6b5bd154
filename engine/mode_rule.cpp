#include "engine/mode_rule.h"

#include <algorithm>

void CModeRule::AddAlternative(int action, const std::string& text, int line) {
  // Room first, so that nothing below can fail part way and leave the
  // arrays of different lengths.
  m_texts.reserve(m_texts.size() + 1);
  m_actions.reserve(m_actions.size() + 1);
  m_lines.reserve(m_lines.size() + 1);
  m_texts.push_back(text);
  m_actions.push_back(std::clamp<std::int32_t>(action, actionReplace, actionDelete));
  m_lines.push_back(line);
}

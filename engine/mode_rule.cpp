#include "engine/mode_rule.h"

#include <algorithm>

void CModeRule::AddAlternative(int action, const std::string& text) {
  m_texts.push_back(text);
  try {
    m_actions.push_back(std::clamp<std::int32_t>(action, actionReplace, actionDelete));
  } catch (...) {
    m_texts.pop_back();  // keep the two arrays the same length
    throw;
  }
}

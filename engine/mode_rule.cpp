#include "engine/mode_rule.h"

#include <algorithm>
#include <utility>

namespace {

// Room for one more entry. A full array doubles, as appending would grow it,
// so that adding n alternatives one at a time takes time linear in n.
template <typename T>
void MakeRoomForOneMore(std::vector<T>& entries) {
  if (entries.size() < entries.capacity()) return;
  entries.reserve(std::max<std::size_t>(1, entries.capacity() * 2));
}

}  // namespace

void CModeRule::AddAlternative(int action, std::string text, int line) {
  // Room first, so that nothing below can fail part way and leave the
  // arrays of different lengths.
  MakeRoomForOneMore(m_texts);
  MakeRoomForOneMore(m_actions);
  MakeRoomForOneMore(m_lines);
  m_texts.push_back(std::move(text));
  m_actions.push_back(std::clamp<std::int32_t>(action, actionReplace, actionDelete));
  m_lines.push_back(line);
}

void CModeRule::ReserveAlternatives(std::size_t count) {
  m_texts.reserve(count);
  m_actions.reserve(count);
  m_lines.reserve(count);
}

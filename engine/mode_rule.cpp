#include "engine/mode_rule.h"

#include <algorithm>
#include <utility>

namespace {

// Room for one more entry. A full array doubles, as appending would grow it,
// so that adding n alternatives one at a time takes time linear in n.
template <typename T>
void MakeRoomForOneMore(std::vector<T>& entries) {
  if (entries.size() < entries.capacity()) return;
  entries.reserve(std::max<std::size_t>(2, entries.capacity() * 2));
}

}  // namespace

CModeRule::CModeRule(const CModeRule& other)
    : m_strPattern(other.m_strPattern),
      m_strFirstText(other.m_strFirstText),
      m_nFirstAction(other.m_nFirstAction),
      m_nFirstLine(other.m_nFirstLine),
      m_bHasFirst(other.m_bHasFirst),
      m_many(other.m_many ? std::make_unique<Many>(*other.m_many) : nullptr) {}

CModeRule& CModeRule::operator=(const CModeRule& other) {
  if (this != &other) *this = CModeRule(other);
  return *this;
}

CModeRule::CModeRule(CModeRule&& other) noexcept
    : m_strPattern(std::move(other.m_strPattern)),
      m_strFirstText(std::move(other.m_strFirstText)),
      m_nFirstAction(other.m_nFirstAction),
      m_nFirstLine(other.m_nFirstLine),
      m_bHasFirst(std::exchange(other.m_bHasFirst, false)),
      m_many(std::move(other.m_many)) {}

CModeRule& CModeRule::operator=(CModeRule&& other) noexcept {
  m_strPattern = std::move(other.m_strPattern);
  m_strFirstText = std::move(other.m_strFirstText);
  m_nFirstAction = other.m_nFirstAction;
  m_nFirstLine = other.m_nFirstLine;
  m_bHasFirst = std::exchange(other.m_bHasFirst, false);
  m_many = std::move(other.m_many);
  return *this;
}

void CModeRule::AddAlternative(int action, std::string text, int line) {
  const std::int32_t clamped = std::clamp<std::int32_t>(action, actionReplace, actionDelete);
  if (!m_many && !m_bHasFirst) {
    m_strFirstText = std::move(text);
    m_nFirstAction = clamped;
    m_nFirstLine = line;
    m_bHasFirst = true;
    return;
  }
  if (!m_many) MoveToMany(2);
  // Room first, so that nothing below can fail part way and leave the
  // arrays of different lengths.
  MakeRoomForOneMore(m_many->texts);
  MakeRoomForOneMore(m_many->actions);
  MakeRoomForOneMore(m_many->lines);
  m_many->texts.push_back(std::move(text));
  m_many->actions.push_back(clamped);
  m_many->lines.push_back(line);
}

void CModeRule::ReserveAlternatives(std::size_t count) {
  if (m_many) {
    m_many->texts.reserve(count);
    m_many->actions.reserve(count);
    m_many->lines.reserve(count);
  } else if (count > 1) {
    MoveToMany(count);
  }
}

void CModeRule::MoveToMany(std::size_t count) {
  // Made whole before the rule takes it, so that running out of memory
  // leaves the rule as it was.
  auto many = std::make_unique<Many>();
  many->texts.reserve(count);
  many->actions.reserve(count);
  many->lines.reserve(count);
  if (m_bHasFirst) {
    many->texts.push_back(std::move(m_strFirstText));
    many->actions.push_back(m_nFirstAction);
    many->lines.push_back(m_nFirstLine);
  }
  m_strFirstText = std::string();
  m_bHasFirst = false;
  m_many = std::move(many);
}

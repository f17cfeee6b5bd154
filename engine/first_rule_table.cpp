#include "engine/first_rule_table.h"

#include <algorithm>
#include <functional>

namespace {

// Kept at most half full, so that a look-up seldom takes more than a step or
// two.
constexpr std::size_t kFewestSlots = 16;

}  // namespace

std::uint32_t CFirstRuleTable::HashOf(std::string_view pattern) {
  const std::size_t hash = std::hash<std::string_view>()(pattern);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::size_t CFirstRuleTable::SlotOf(std::string_view pattern, std::uint32_t hash, const std::vector<CModeRule>& rules,
                                    bool& sameHashSeen) const {
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& at = m_slots[slot];
    if (at.rule == kNone) return slot;
    if (at.hash == hash) {
      if (rules[at.rule].GetPattern() == pattern) return slot;
      sameHashSeen = true;
    }
  }
}

std::uint32_t CFirstRuleTable::Find(std::string_view pattern, const std::vector<CModeRule>& rules) {
  if (!m_bMade) {
    for (std::size_t r = 0; r < rules.size(); ++r) Add(static_cast<std::uint32_t>(r), rules);
    m_bMade = true;
  }
  m_nMissSlot = kNoSlot;
  if (m_slots.empty()) return kNone;
  const std::uint32_t hash = HashOf(pattern);
  bool sameHashSeen = false;
  const std::size_t slot = SlotOf(pattern, hash, rules, sameHashSeen);
  // Linear probing leaves every entry of a hash between the hash's slot and
  // the first empty one after it: none of them has this hash, so a pattern
  // of this hash appended next goes to that empty slot.
  if (m_slots[slot].rule == kNone && !sameHashSeen) {
    m_nMissSlot = slot;
    m_nMissHash = hash;
  }
  return m_slots[slot].rule;
}

void CFirstRuleTable::MakeRoomForOneMore() {
  if (m_bMade && 2 * (m_nUsed + 1) > m_slots.size()) Grow();
}

void CFirstRuleTable::Appended(std::uint32_t rule, const std::vector<CModeRule>& rules) {
  if (m_bMade) Add(rule, rules);
}

void CFirstRuleTable::Add(std::uint32_t rule, const std::vector<CModeRule>& rules) {
  if (2 * (m_nUsed + 1) > m_slots.size()) Grow();
  const std::string_view pattern = rules[rule].GetPattern();
  const std::uint32_t hash = HashOf(pattern);
  bool sameHashSeen = false;
  const std::size_t at = m_nMissSlot != kNoSlot && hash == m_nMissHash ? m_nMissSlot : SlotOf(pattern, hash, rules, sameHashSeen);
  m_nMissSlot = kNoSlot;
  Slot& slot = m_slots[at];
  if (slot.rule != kNone) return;
  slot = {rule, hash};
  ++m_nUsed;
}

void CFirstRuleTable::Clear() {
  m_bMade = false;
  m_nMissSlot = kNoSlot;
  m_slots.clear();
  m_nUsed = 0;
}

void CFirstRuleTable::Grow() {
  m_nMissSlot = kNoSlot;
  std::vector<Slot> old(std::max(kFewestSlots, 2 * m_slots.size()));
  old.swap(m_slots);
  const std::size_t mask = m_slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.rule == kNone) continue;
    std::size_t at = slot.hash & mask;
    while (m_slots[at].rule != kNone) at = (at + 1) & mask;
    m_slots[at] = slot;
  }
}

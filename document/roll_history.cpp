/*
 * Keeps a line of rolls, an index into it and a byte count. Add cuts off what follows the current
 * roll, appends, then trims from the front; Move shifts the index and swaps which roll goes
 * without its text. At and Move test no range, so CanMove has to come first.
 */
#include "document/roll_history.h"

#include <utility>

CRollHistory::CRollHistory(std::size_t maxRolls, std::size_t maxBytes) : m_nMaxRolls(maxRolls), m_nMaxBytes(maxBytes) {
  // Room for one roll more than are kept, so that adding one allocates
  // nothing: the text handed in is never lost to a failed allocation.
  m_rolls.reserve(m_nMaxRolls + 1);
}

void CRollHistory::Clear() {
  m_rolls.clear();
  m_nCurrent = 0;
  m_nBytes = 0;
}

void CRollHistory::Add(CRollRecipe recipe, CRollChanges changes, std::size_t length, std::string shownBefore) {
  if (!m_rolls.empty()) {
    // With five rolls and index 2 current, rolls 3 and 4 leave the count before the resize
    // discards their lengths.
    for (std::size_t i = m_nCurrent + 1; i < m_rolls.size(); ++i) m_nBytes -= m_rolls[i].length;
    m_rolls.resize(m_nCurrent + 1);
    m_rolls.back().text = std::move(shownBefore);
  }
  if (changes.Listed()) length += changes.list->size() * sizeof(CChange);
  m_rolls.push_back({std::move(recipe), std::move(changes), length, std::string()});
  m_nCurrent = m_rolls.size() - 1;
  m_nBytes += length;
  DropOverBounds();
}

void CRollHistory::DropOverBounds() {
  std::size_t dropped = 0;
  // Add has just made the newest roll current, so stopping at one spares it: 21 rolls under a
  // limit of 20 drop one, and the index goes from 20 to 19.
  while (m_rolls.size() - dropped > 1 && (m_rolls.size() - dropped > m_nMaxRolls || m_nBytes > m_nMaxBytes)) {
    m_nBytes -= m_rolls[dropped].length;
    ++dropped;
  }
  m_rolls.erase(m_rolls.begin(), m_rolls.begin() + static_cast<std::ptrdiff_t>(dropped));
  m_nCurrent -= dropped;
}

bool CRollHistory::CanMove(int step) const {
  if (m_rolls.empty()) return false;
  const auto target = static_cast<std::ptrdiff_t>(m_nCurrent) + step;
  return target >= 0 && target < static_cast<std::ptrdiff_t>(m_rolls.size());
}

const CRollHistory::CRoll& CRollHistory::At(int step) const {
  return m_rolls[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_nCurrent) + step)];
}

const CRollRecipe& CRollHistory::RecipeAt(int step) const { return At(step).recipe; }

const std::string& CRollHistory::TextAt(int step) const { return At(step).text; }

// TextAt(step) has to be read before this call, which empties it; m_nBytes stays, since it counts
// the current roll's text too.
void CRollHistory::Move(int step, std::string shown) {
  m_rolls[m_nCurrent].text = std::move(shown);
  m_nCurrent = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_nCurrent) + step);
  m_rolls[m_nCurrent].text = std::string();
}

#ifndef QUIPSTER_ENGINE_PATTERN_FILTER_H_
#define QUIPSTER_ENGINE_PATTERN_FILTER_H_

#include <bitset>
#include <string_view>

#include "engine/mode.h"

// Tells, from the first two bytes at a position, that no rule of a mode can
// apply there, so that a walk over a long text skips most positions with one
// table look-up instead of comparing every pattern. It only ever rules a
// position out: where it says "maybe", CMode::ApplyRules decides. Built from
// the mode's rules as they stand; rebuild it when they change.
class CPatternFilter {
 public:
  explicit CPatternFilter(const CMode& mode);

  bool MayApplyAt(std::string_view rest) const {
    if (m_bEverywhere) return true;
    if (rest.size() >= 2) return m_pairs.test(PairIndex(rest[0], rest[1]));
    if (rest.size() == 1) return m_singles.test(static_cast<unsigned char>(rest[0]));
    return false;
  }

 private:
  static std::size_t PairIndex(char first, char second) {
    return static_cast<std::size_t>(static_cast<unsigned char>(first)) << 8 |
           static_cast<unsigned char>(second);
  }

  std::bitset<256 * 256> m_pairs;  // two leading bytes of some pattern
  std::bitset<256> m_singles;      // one-byte patterns
  bool m_bEverywhere = false;      // an empty pattern stands everywhere
};

inline CPatternFilter::CPatternFilter(const CMode& mode) {
  for (const CModeRule& rule : mode.GetRules()) {
    if (rule.GetTexts().empty()) continue;  // never applies
    const std::string& pattern = rule.GetPattern();
    if (pattern.empty()) {
      m_bEverywhere = true;
    } else if (pattern.size() == 1) {
      m_singles.set(static_cast<unsigned char>(pattern[0]));
      for (int second = 0; second < 256; ++second) {
        m_pairs.set(PairIndex(pattern[0], static_cast<char>(second)));
      }
    } else {
      m_pairs.set(PairIndex(pattern[0], pattern[1]));
    }
  }
}

#endif  // QUIPSTER_ENGINE_PATTERN_FILTER_H_

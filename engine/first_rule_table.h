#ifndef QUIPSTER_ENGINE_FIRST_RULE_TABLE_H_
#define QUIPSTER_ENGINE_FIRST_RULE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/mode_rule.h"

// The first rule of each pattern of a list of rules, found by the pattern in
// about one step: a hash table of rule indices, whose patterns are read from
// the rules themselves, so that adding a rule copies no pattern and
// allocates nothing but, now and then, a larger table. Made on the first
// look-up after Clear, so that a list that is only built and never searched
// (a mode written in another encoding) costs nothing. The rules are passed
// in on every call and must be those the table was told of.
//
// A copy starts unmade, whatever the source holds: it is made again on its
// own first look-up, so that copying the rules' owner copies no table (for
// a large mode, megabytes that a copy seldom searches).
class CFirstRuleTable {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  CFirstRuleTable() = default;
  CFirstRuleTable(const CFirstRuleTable&) {}
  CFirstRuleTable& operator=(const CFirstRuleTable& other) {
    if (this != &other) Clear();
    return *this;
  }
  CFirstRuleTable(CFirstRuleTable&&) noexcept = default;
  CFirstRuleTable& operator=(CFirstRuleTable&&) noexcept = default;
  ~CFirstRuleTable() = default;

  // The first rule of `rules` whose pattern is `pattern`, or kNone.
  std::uint32_t Find(std::string_view pattern, const std::vector<CModeRule>& rules);
  // To be called before a rule is appended to the rules, so that Appended
  // allocates nothing.
  void MakeRoomForOneMore();
  // Rule `rule`, the last of `rules`, was appended.
  void Appended(std::uint32_t rule, const std::vector<CModeRule>& rules);
  // The rules were cleared.
  void Clear();

 private:
  struct Slot {
    std::uint32_t rule = kNone;
    std::uint32_t hash = 0;
  };

  static constexpr std::size_t kNoSlot = SIZE_MAX;

  static std::uint32_t HashOf(std::string_view pattern);
  // The slot of `pattern`, or the empty slot where it would go; sets
  // `sameHashSeen` when it passed another pattern of the same hash.
  std::size_t SlotOf(std::string_view pattern, std::uint32_t hash, const std::vector<CModeRule>& rules,
                     bool& sameHashSeen) const;
  void Add(std::uint32_t rule, const std::vector<CModeRule>& rules);
  void Grow();

  bool m_bMade = false;
  std::vector<Slot> m_slots;  // a power of two of them, or none
  std::size_t m_nUsed = 0;
  // Where the pattern the last Find did not find would go, and its hash, for
  // the rule that is appended next (the loader looks a pattern up, then
  // appends its rule): kNoSlot once anything was added.
  std::size_t m_nMissSlot = kNoSlot;
  std::uint32_t m_nMissHash = 0;
};

#endif  // QUIPSTER_ENGINE_FIRST_RULE_TABLE_H_

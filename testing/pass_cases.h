#ifndef QUIPSTER_TESTING_PASS_CASES_H_
#define QUIPSTER_TESTING_PASS_CASES_H_

// Random cases for the differential tests of the pass: modes and texts built
// from a small alphabet around the patterns' bytes, so that rules fire
// often, overlap and chain.

#include <cstdint>
#include <string>
#include <vector>

#include "testing/pass_model.h"

namespace pass_model {

// splitmix64: the same cases on every platform and library.
class CCaseRandom {
 public:
  explicit CCaseRandom(std::uint64_t seed) : m_nState(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

 private:
  std::uint64_t m_nState;
};

// The bytes one case draws its patterns, alternatives and texts from.
std::vector<char> PickByteSet(CCaseRandom& rng);
std::string RandomBytes(CCaseRandom& rng, const std::vector<char>& bytes, int length);
ModelRules RandomRules(CCaseRandom& rng, const std::vector<char>& bytes);
// `count` of them.
ModelRules RandomRules(CCaseRandom& rng, const std::vector<char>& bytes, int count);
int RandomLength(CCaseRandom& rng);
// A text of about `length` bytes, pieced together from the case's bytes, the
// mode's patterns and texts, CP932 characters, ASCII and delimiters.
std::string RandomText(CCaseRandom& rng, const std::vector<char>& bytes, const ModelRules& rules, int length);

struct PassCase {
  ModelRules rules;
  std::string text;
  std::uint32_t seed = 0;
  int level = 2;
  bool stripTags = false;
  bool stripComments = false;
};

PassCase RandomPassCase(CCaseRandom& rng);

}  // namespace pass_model

#endif  // QUIPSTER_TESTING_PASS_CASES_H_

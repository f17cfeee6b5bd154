#ifndef QUIPSTER_ENGINE_RANDOM_SOURCE_H_
#define QUIPSTER_ENGINE_RANDOM_SOURCE_H_

#include <cstdint>

// Where every random decision of a transformation comes from. A draw is a
// number from 0 to 32767. Tests supply scripted sources to pin each draw.
class CRandomSource {
 public:
  virtual ~CRandomSource() = default;
  virtual int Draw() = 0;
};

// The generator a transformation pass seeds: a linear congruential generator
// with state := state * 214013 + 2531011 (mod 2^32) and draw := bits 16 to 30
// of the new state. The same seed gives the same draws, so a seed reproduces
// a pass. `final` lets the pass's hot loop call Draw without a virtual call.
class CLcgRandom final : public CRandomSource {
 public:
  explicit CLcgRandom(std::uint32_t seed = 1) : m_nState(seed) {}

  void Seed(std::uint32_t seed) { m_nState = seed; }

  int Draw() override {
    m_nState = m_nState * 214013u + 2531011u;
    return static_cast<int>((m_nState >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t m_nState;
};

#endif  // QUIPSTER_ENGINE_RANDOM_SOURCE_H_

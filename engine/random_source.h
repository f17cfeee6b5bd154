#ifndef QUIPSTER_ENGINE_RANDOM_SOURCE_H_
#define QUIPSTER_ENGINE_RANDOM_SOURCE_H_

#include <array>
#include <cstddef>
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
    m_nState = m_nState * kMultiplier + kIncrement;
    return static_cast<int>((m_nState >> 16) & 0x7FFFu);
  }

  // Moves on as `count` draws would, in a few steps: one step of the
  // generator is x -> a*x + c, and n steps are x -> A*x + C for an (A, C)
  // that composes like the steps do, so the steps for 2^i are tabled.
  void Skip(std::uint64_t count) {
    if (count < kShortSkips.size()) {
      m_nState = kShortSkips[count].multiplier * m_nState + kShortSkips[count].increment;
      return;
    }
    for (std::size_t bit = 0; count != 0; ++bit, count >>= 1) {
      if (count & 1) m_nState = kPowers[bit].multiplier * m_nState + kPowers[bit].increment;
    }
  }

 private:
  static constexpr std::uint32_t kMultiplier = 214013u;
  static constexpr std::uint32_t kIncrement = 2531011u;

  struct Step {
    std::uint32_t multiplier;
    std::uint32_t increment;
  };
  // kPowers[i] moves the generator on by 2^i draws.
  static constexpr std::array<Step, 64> kPowers = [] {
    std::array<Step, 64> powers{};
    Step step{kMultiplier, kIncrement};
    for (Step& power : powers) {
      power = step;
      // Twice the step: a*(a*x + c) + c.
      step = {step.multiplier * step.multiplier, step.multiplier * step.increment + step.increment};
    }
    return powers;
  }();
  // kShortSkips[n] moves the generator on by n draws.
  static constexpr std::array<Step, 256> kShortSkips = [] {
    std::array<Step, 256> skips{};
    Step step{1, 0};
    for (Step& skip : skips) {
      skip = step;
      // One draw more: a*(A*x + C) + c.
      step = {kMultiplier * step.multiplier, kMultiplier * step.increment + kIncrement};
    }
    return skips;
  }();

  std::uint32_t m_nState;
};

#endif  // QUIPSTER_ENGINE_RANDOM_SOURCE_H_

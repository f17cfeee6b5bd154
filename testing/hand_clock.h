#ifndef QUIPSTER_TESTING_HAND_CLOCK_H_
#define QUIPSTER_TESTING_HAND_CLOCK_H_

#include <cstdint>
#include <functional>

// A clock in milliseconds that a test sets by hand, for code that takes its
// time from a clock it is given.
struct CHandClock {
  std::int64_t now = 0;
  std::function<std::int64_t()> Clock() {
    return [this] { return now; };
  }
};

#endif  // QUIPSTER_TESTING_HAND_CLOCK_H_

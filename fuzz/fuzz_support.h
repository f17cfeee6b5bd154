#ifndef QUIPSTER_FUZZ_FUZZ_SUPPORT_H_
#define QUIPSTER_FUZZ_FUZZ_SUPPORT_H_

// What the fuzz targets share: how a difference is reported, and how an
// input is cut into its parts.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/pass_model.h"

namespace fuzz_support {

// Reports a property that does not hold, with the bytes that show it, and
// ends the run as a crash, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, const std::string& expected, const std::string& got) {
  std::fprintf(stderr, "%s\n  expected %s\n  got      %s\n", what, pass_model::Hex(expected).c_str(),
               pass_model::Hex(got).c_str());
  std::abort();
}

inline void ExpectSame(const char* what, const std::string& expected, const std::string& got) {
  if (expected != got) Fail(what, expected, got);
}

// The input as two parts: what stands before the first empty line (a blank
// line, "\n\n") and what follows it; without one, all is the first part.
inline std::pair<std::string_view, std::string_view> SplitAtEmptyLine(std::string_view input) {
  const std::size_t blank = input.find("\n\n");
  if (blank == std::string_view::npos) return {input, {}};
  return {input.substr(0, blank), input.substr(blank + 2)};
}

}  // namespace fuzz_support

#endif  // QUIPSTER_FUZZ_FUZZ_SUPPORT_H_

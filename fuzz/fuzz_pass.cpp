// The transformation pass against its literal model: the same text, the same
// draws, the same progress reports, for any mode, level, seed and strips.
//
// Input: six header bytes (the level, taken from -1 to 5 so that levels
// outside 0..4 come up; the strips, bit 0 tags and bit 1 comments; the seed,
// four bytes little-endian), then mode file lines up to an empty line (lines
// that are not valid are left out), then the text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "pass/transform_text.h"
#include "testing/pass_fakes.h"
#include "testing/pass_model.h"

namespace {

// The model rebuilds the whole text at every change: keep its inputs small.
constexpr std::size_t kMaxText = 2048;
constexpr std::size_t kHeader = 6;

CMode ModeOfLines(std::string_view lines) {
  CMode mode;
  mode.ClearRules();
  std::size_t start = 0;
  while (start <= lines.size()) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    std::string line(lines.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    mode.ParseLine(line);  // whatever it makes of the line, the model gets the same rules
    start = end + 1;
  }
  return mode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const int level = data[0] % 7 - 1;
  const bool stripTags = (data[1] & 1) != 0;
  const bool stripComments = (data[1] & 2) != 0;
  const std::uint32_t seed = data[2] | data[3] << 8 | data[4] << 16 | static_cast<std::uint32_t>(data[5]) << 24;
  const auto [lines, rest] =
      fuzz_support::SplitAtEmptyLine(std::string_view(reinterpret_cast<const char*>(data) + kHeader, size - kHeader));
  const std::string text(rest.substr(0, kMaxText));
  const CMode mode = ModeOfLines(lines);

  std::string real = text;
  CRecordedProgress realProgress;
  TransformText(real, mode, level, stripTags, stripComments, realProgress, seed);
  std::string model = text;
  CRecordedProgress modelProgress;
  pass_model::ModelTransformText(model, pass_model::RulesOf(mode), level, stripTags, stripComments, modelProgress,
                                 seed, nullptr);

  fuzz_support::ExpectSame("the pass differs from the model", model, real);
  if (realProgress.calls != modelProgress.calls) {
    fuzz_support::Fail("the progress differs from the model's", std::to_string(modelProgress.steps) + " steps",
                       std::to_string(realProgress.steps) + " steps");
  }
  return 0;
}

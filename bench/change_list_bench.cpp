// The pass with and without its list of changes, on real Japanese
// (corpus.h).
//
// BM_PassWithChangeList/<mode>/<encoding>: the pass at level 4 over 16 MiB
// of the manual pages' prose, once with the list of changes and once
// without, turn by turn in every iteration, so that both see the same
// machine. The time reported is the pass with the list; the counter
// x_without_list is that time over the pass's without it, and changes/MiB
// how many changes the list holds per MiB of input. The modes:
//   built-in      the built-in mode
//   common_10000  the 10,000 words the prose holds most often, turn by turn
//                 replaced, inserted before and inserted after, each with
//                 a mode file line of its own
//
// Run, pinned to one core:
//   taskset -c 14 build-release/bench/quipster_bench --benchmark_filter=PassWithChangeList
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-release as in bench/CMakeLists.txt).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "corpus.h"
#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/mode_rule.h"
#include "pass/change_list.h"
#include "pass/progress_sink.h"
#include "pass/transform_text.h"

namespace {

constexpr std::size_t k16MiB = std::size_t{16} << 20;
constexpr std::uint32_t kSeed = 20240501u;

// The mode of ModeFileOfWords for `words`, its lines those of such a file
// (the name on line 1), written for a text in `encoding`.
CMode ModeOfWords(const std::vector<std::string>& words, CTextEncoding encoding) {
  static const char* const kFunny[] = {"\xE3\x80\x8C", "\xEF\xBC\x88\xE7\xAC\x91\xEF\xBC\x89", "\xEF\xBC\x81"};
  CMode mode;
  mode.ClearRules();
  mode.SetEncoding(CTextEncoding::kUtf8);
  for (std::size_t i = 0; i < words.size(); ++i) {
    CModeRule rule;
    rule.SetPattern(words[i]);
    const int action = static_cast<int>(i % 3);
    const std::string text =
        action == CModeRule::actionReplace ? kFunny[0] + words[i] + "\xE3\x80\x8D" : kFunny[action];
    rule.AddAlternative(action, text, static_cast<int>(i) + 2);
    mode.AppendRule(rule);
  }
  return ConvertMode(mode, encoding).mode;
}

double SecondsOfPass(const std::string& text, const CMode& mode, CChangeList* changes) {
  CNoProgress progress;
  const auto start = std::chrono::steady_clock::now();
  std::string result = TransformedText(text, mode, 4, false, false, progress, kSeed, changes);
  benchmark::DoNotOptimize(result.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PassWithChangeList(benchmark::State& state, const CMode& mode, CTextEncoding encoding) {
  const std::string text = ManualProse(k16MiB, encoding);
  if (text.empty() || mode.GetRules().empty()) {
    state.SkipWithError("the prose or the words are not installed; see the message above");
    return;
  }
  std::size_t changeCount = 0;
  double with = 0;
  double without = 0;
  for (auto _ : state) {
    without += SecondsOfPass(text, mode, nullptr);
    // A fresh list each time, grown as the pass goes, as a viewer's first
    // pass over a text has it.
    CChangeList changes;
    const double seconds = SecondsOfPass(text, mode, &changes);
    with += seconds;
    changeCount = changes.size();
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["x_without_list"] = with / without;
  state.counters["changes/MiB"] = static_cast<double>(changeCount) / static_cast<double>(text.size() >> 20);
}

const bool kRegistered = [] {
  for (const CTextEncoding encoding : {CTextEncoding::kCp932, CTextEncoding::kUtf8}) {
    const std::string suffix = encoding == CTextEncoding::kCp932 ? "/cp932" : "/utf8";
    benchmark::RegisterBenchmark(("BM_PassWithChangeList/built-in" + suffix).c_str(),
                                 [encoding](benchmark::State& state) {
                                   PassWithChangeList(state, ConvertMode(CMode(), encoding).mode, encoding);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_PassWithChangeList/common_10000" + suffix).c_str(),
                                 [encoding](benchmark::State& state) {
                                   PassWithChangeList(state, ModeOfWords(CommonWords(10000), encoding), encoding);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

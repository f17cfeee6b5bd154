// The transformation pass with the built-in mode at levels 0, 2 and 4 over
// 1 MiB of CP932 prose (the bundled sample repeated), and over 16 MiB of the
// manual pages' prose (bench/corpus.h) in CP932 and in UTF-8, the mode
// written in the text's encoding as quip writes it; neither strip asked
// for, a fixed seed. Each iteration transforms a fresh copy; only the pass is
// timed, so read the Time column and bytes_per_second (the CPU column also
// counts the copy). "ListingChanges" makes the list of changes too, as the
// viewer does. Run, pinned to one core:
//   taskset -c 2 build-bench/bench/quipster_bench --benchmark_filter=Transform
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-bench as in bench/CMakeLists.txt).

#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "corpus.h"
#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "pass/change_list.h"
#include "pass/progress_sink.h"
#include "pass/transform_text.h"

namespace {

void BM_TransformBuiltInMode(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const CMode mode;
  CNoProgress progress;
  TimeOnFreshCopies(state, JapaneseProse(), [&](std::string& text) {
    TransformText(text, mode, level, false, false, progress, 20240501u);
  });
}

BENCHMARK(BM_TransformBuiltInMode)
    ->ArgName("level")
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Args: the level, and 0 for CP932 or 1 for UTF-8.
// The same with the list of the changes made, as the viewer asks for it.
void BM_TransformBuiltInModeListingChanges(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const CMode mode;
  CNoProgress progress;
  CChangeList changes;
  TimeOnFreshCopies(state, JapaneseProse(), [&](std::string& text) {
    TransformText(text, mode, level, false, false, progress, 20240501u, &changes);
  });
  state.counters["changes"] = static_cast<double>(changes.size());
}

BENCHMARK(BM_TransformBuiltInModeListingChanges)
    ->ArgName("level")
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_TransformManualProse(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const CTextEncoding encoding = state.range(1) == 0 ? CTextEncoding::kCp932 : CTextEncoding::kUtf8;
  const CModeForEncoding forText = ConvertMode(CMode(), encoding);
  CNoProgress progress;
  TimeOnFreshCopies(state, ManualProse(std::size_t{16} << 20, encoding), [&](std::string& text) {
    TransformText(text, forText.mode, level, false, false, progress, 20240501u);
  });
}

BENCHMARK(BM_TransformManualProse)
    ->ArgNames({"level", "utf8"})
    ->ArgsProduct({{0, 2, 4}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

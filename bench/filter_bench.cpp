// quip as a filter, end to end: the program run on 64 MiB of the manual
// pages' prose (bench/corpus.h) in CP932 and in UTF-8, its output going to a
// file, beside `cat` of the same file to a file, in turns. Input and output
// lie in one folder in memory (MakeScratchFolder), so both programs write to
// the file system they read from, and neither waits for a disk. Reports the time of each run of quip, and as counters the
// ratio of quip's time to cat's and quip's peak memory (through
// quipster_peak_memory) against the input's size. Levels 0 and 4, the
// built-in mode, no strips, a fixed seed. Run, pinned to one core:
//   taskset -c 2 build-bench/bench/quipster_bench --benchmark_filter=QuipBesideCat
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-bench as in bench/CMakeLists.txt).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "corpus.h"
#include "process_run.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kInput = std::size_t{64} << 20;

// Args: the level, and 0 for CP932 or 1 for UTF-8.
void BM_QuipBesideCat64MiB(benchmark::State& state) {
  const CTextEncoding encoding = state.range(1) == 0 ? CTextEncoding::kCp932 : CTextEncoding::kUtf8;
  const std::string prose = ManualProse(kInput, encoding);
  if (prose.empty()) {
    state.SkipWithError("the input could not be built; see the message above");
    return;
  }
  const fs::path dir = MakeScratchFolder("quipster-filter");
  const std::string input = (dir / "prose.txt").string();
  std::ofstream(input, std::ios::binary) << prose;
  const std::string output = (dir / "out.txt").string();
  const std::string peakFile = (dir / "peak").string();
  const std::string level = std::to_string(state.range(0));
  double quip = 0;
  double cat = 0;
  long peak = 0;
  for (auto _ : state) {
    const CProcessRun catRun = RunProgram({"cat", input}, output);
    const CProcessRun quipRun =
        RunProgram({QUIPSTER_PEAK_MEMORY, peakFile, QUIP_PROGRAM, "-l", level, "-s", "1", input}, output);
    long peakKiB = 0;
    std::ifstream(peakFile) >> peakKiB;
    if (!catRun.ok || !quipRun.ok) state.SkipWithError("a run failed");
    state.SetIterationTime(quipRun.seconds);
    quip += quipRun.seconds;
    cat += catRun.seconds;
    peak = std::max(peak, peakKiB);
  }
  fs::remove_all(dir);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(prose.size()));
  state.counters["quip/cat"] = cat > 0 ? quip / cat : 0;
  state.counters["cat_ms"] = state.iterations() > 0 ? cat * 1000 / static_cast<double>(state.iterations()) : 0;
  state.counters["peak/input"] = static_cast<double>(peak) * 1024 / static_cast<double>(prose.size());
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_QuipBesideCat64MiB)
    ->ArgNames({"level", "utf8"})
    ->ArgsProduct({{0, 4}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

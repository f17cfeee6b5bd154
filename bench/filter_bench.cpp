// quip as a filter, end to end: the program run on 64 MiB of the prose in
// CP932, its output going to a file, beside `cat` of the same file to a
// file, in turns. Reports the time of each run of quip, and as counters the
// ratio of quip's time to cat's and quip's peak memory (through
// quipster_peak_memory) against the input's size. Levels 0 and 4, the
// built-in mode, no strips.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "process_run.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kInput = std::size_t{64} << 20;

void BM_QuipBesideCat64MiB(benchmark::State& state) {
  char pattern[] = "/tmp/quipster-filter-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const std::string input = (dir / "prose.txt").string();
  std::ofstream(input, std::ios::binary) << JapaneseProseOfSize(kInput);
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
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kInput));
  state.counters["quip/cat"] = cat > 0 ? quip / cat : 0;
  state.counters["peak/input"] = static_cast<double>(peak) * 1024 / static_cast<double>(kInput);
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_QuipBesideCat64MiB)->ArgName("level")->Arg(0)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

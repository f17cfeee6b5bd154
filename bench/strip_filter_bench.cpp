// quip's strips end to end: `quip -l 4 -t -c` beside `quip -l 4` on 64 MiB
// of the manual pages' prose in CP932 (bench/corpus.h), its output going to
// a file, the two in turns. Reports the time of each run with the strips,
// and as counters the ratio of its time to the plain run's and the peak
// memory of each (through quipster_peak_memory) beyond the input's size.
// Run, pinned to one core:
//   taskset -c 2 build-bench/bench/quipster_bench --benchmark_filter=QuipStrips
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-bench as in bench/CMakeLists.txt).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "process_run.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kInput = std::size_t{64} << 20;

// One run of quip with `options` on `input`: its time and peak memory.
struct CQuipRun {
  CProcessRun run;
  long peakKiB = 0;
};

CQuipRun RunQuip(std::vector<std::string> options, const std::string& input, const fs::path& dir) {
  const std::string peakFile = (dir / "peak").string();
  std::vector<std::string> words = {QUIPSTER_PEAK_MEMORY, peakFile, QUIP_PROGRAM, "-s", "1"};
  words.insert(words.end(), options.begin(), options.end());
  words.push_back(input);
  CQuipRun quip{RunProgram(words, (dir / "out.txt").string()), 0};
  std::ifstream(peakFile) >> quip.peakKiB;
  return quip;
}

void BM_QuipStripsBesidePlain64MiB(benchmark::State& state) {
  const std::string prose = ManualProse(kInput, CTextEncoding::kCp932);
  if (prose.empty()) {
    state.SkipWithError("the manual pages' prose is not installed; see the message above");
    return;
  }
  const fs::path dir = MakeScratchFolder("quipster-strips");
  const std::string input = (dir / "prose.txt").string();
  std::ofstream(input, std::ios::binary) << prose;
  double strips = 0;
  double plain = 0;
  long stripsPeak = 0;
  long plainPeak = 0;
  for (auto _ : state) {
    const CQuipRun plainRun = RunQuip({"-l", "4"}, input, dir);
    const CQuipRun stripsRun = RunQuip({"-l", "4", "-t", "-c"}, input, dir);
    if (!plainRun.run.ok || !stripsRun.run.ok) state.SkipWithError("a run failed");
    state.SetIterationTime(stripsRun.run.seconds);
    strips += stripsRun.run.seconds;
    plain += plainRun.run.seconds;
    stripsPeak = std::max(stripsPeak, stripsRun.peakKiB);
    plainPeak = std::max(plainPeak, plainRun.peakKiB);
  }
  fs::remove_all(dir);
  const auto beyondInputMiB = [&](long peakKiB) {
    return (static_cast<double>(peakKiB) * 1024 - static_cast<double>(prose.size())) / (1 << 20);
  };
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(prose.size()));
  state.counters["strips/plain"] = plain > 0 ? strips / plain : 0;
  state.counters["plain_ms"] = plain * 1000 / static_cast<double>(state.iterations());
  state.counters["strips_beyond_input_MiB"] = beyondInputMiB(stripsPeak);
  state.counters["plain_beyond_input_MiB"] = beyondInputMiB(plainPeak);
}
BENCHMARK(BM_QuipStripsBesidePlain64MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

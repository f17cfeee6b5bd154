// quip as a filter, end to end: the program run on 64 MiB of the prose in
// CP932, its output going to a file, beside `cat` of the same file to a
// file, in turns. Reports the time of each run of quip, and as counters the
// ratio of quip's time to cat's and quip's peak memory (through
// quipster_peak_memory) against the input's size. Levels 0 and 4, the
// built-in mode, no strips.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kInput = std::size_t{64} << 20;

struct CRun {
  double seconds = 0;
  long peakKiB = 0;
  bool ok = false;
};

// Runs `words` with its standard output going to `output`.
CRun Run(std::vector<std::string> words, const std::string& output) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  CRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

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
    const CRun catRun = Run({"cat", input}, output);
    CRun quipRun = Run({QUIPSTER_PEAK_MEMORY, peakFile, QUIP_PROGRAM, "-l", level, "-s", "1", input}, output);
    std::ifstream(peakFile) >> quipRun.peakKiB;
    if (!catRun.ok || !quipRun.ok) state.SkipWithError("a run failed");
    state.SetIterationTime(quipRun.seconds);
    quip += quipRun.seconds;
    cat += catRun.seconds;
    peak = std::max(peak, quipRun.peakKiB);
  }
  fs::remove_all(dir);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kInput));
  state.counters["quip/cat"] = cat > 0 ? quip / cat : 0;
  state.counters["peak/input"] = static_cast<double>(peak) * 1024 / static_cast<double>(kInput);
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_QuipBesideCat64MiB)->ArgName("level")->Arg(0)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

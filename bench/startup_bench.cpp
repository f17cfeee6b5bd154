// The viewer's start-up as a person waits for it: a process started, the
// toolkit, the profile, the document and its mode, the main window, the file
// read and rewritten, the window shown and its text painted
// (quipster_startup_probe, which then ends). With no file, and with a file of
// 1,048,575 bytes of the prose beside an empty file. On the offscreen platform, with a profile of the benchmark's
// own.

#include <benchmark/benchmark.h>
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

// Runs the probe with `file` (or none) and a fresh profile under `home`.
bool RunProbe(const fs::path& home, const std::string& file) {
  std::vector<std::string> words = {QUIPSTER_STARTUP_PROBE};
  if (!file.empty()) words.push_back(file);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  pid_t child;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove_all(home / "Papaya");
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The time of one start-up with `file` (or none).
double TimeOfStartUp(const fs::path& home, const std::string& file, bool& started) {
  const auto start = std::chrono::steady_clock::now();
  started = RunProbe(home, file) && started;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StartUpWithoutAFile(benchmark::State& state) {
  char pattern[] = "/tmp/quipster-startup-XXXXXX";
  const fs::path home = mkdtemp(pattern);
  bool started = true;
  for (auto _ : state) state.SetIterationTime(TimeOfStartUp(home, std::string(), started));
  if (!started) state.SkipWithError("the viewer did not start");
  fs::remove_all(home);
}
BENCHMARK(BM_StartUpWithoutAFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// Start-up with a file of 1,048,575 bytes, in turns with start-up
// with an empty file: the time is the long file's, and the counters give
// the empty file's and the ratio of the two.
void BM_StartUpWithAFileOf1MiB(benchmark::State& state) {
  char pattern[] = "/tmp/quipster-startup-XXXXXX";
  const fs::path home = mkdtemp(pattern);
  const std::string empty = (home / "empty.txt").string();
  const std::string full = (home / "prose.txt").string();
  std::ofstream(empty, std::ios::binary).flush();
  std::ofstream(full, std::ios::binary) << JapaneseProseOfSize(1048575);
  bool started = true;
  double emptyTotal = 0;
  double fullTotal = 0;
  for (auto _ : state) {
    emptyTotal += TimeOfStartUp(home, empty, started);
    const double seconds = TimeOfStartUp(home, full, started);
    fullTotal += seconds;
    state.SetIterationTime(seconds);
  }
  if (!started) state.SkipWithError("the viewer did not start");
  fs::remove_all(home);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["empty_ms"] = runs > 0 ? emptyTotal / runs * 1000 : 0;
  state.counters["1MiB/empty"] = emptyTotal > 0 ? fullTotal / emptyTotal : 0;
}
BENCHMARK(BM_StartUpWithAFileOf1MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The viewer's start-up as a person waits for it: a process started, the
// toolkit, the profile, the document and its mode, the main window, the file
// read and rewritten, the window shown and painted (quipster_startup_probe,
// which then ends). With no file, and with a file of 1,048,575 bytes of the
// prose, the longest the viewer reads. On the offscreen platform, with a
// profile of the benchmark's own.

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

void StartUp(benchmark::State& state, bool withFile) {
  char pattern[] = "/tmp/quipster-startup-XXXXXX";
  const fs::path home = mkdtemp(pattern);
  std::string file;
  if (withFile) {
    file = (home / "prose.txt").string();
    std::ofstream(file, std::ios::binary) << JapaneseProseOfSize(1048575);
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool started = RunProbe(home, file);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    if (!started) state.SkipWithError("the viewer did not start");
  }
  fs::remove_all(home);
}

void BM_StartUpEmpty(benchmark::State& state) { StartUp(state, false); }
BENCHMARK(BM_StartUpEmpty)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUpWithAFileOf1MiB(benchmark::State& state) { StartUp(state, true); }
BENCHMARK(BM_StartUpWithAFileOf1MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// quip reading a pipe beside quip reading the file itself: `cat FILE | quip
// -l 4` and `quip -l 4 FILE` on 64 MiB of the manual pages' prose in CP932,
// in turns, each with its output going to a file. Reports the time of each
// run through the pipe, and as counters the ratio of that to the file's
// time and the peak memory of both (through quipster_peak_memory). quip
// runs on the first CPU the benchmark may use and `cat` on the second, as
// on a machine with cores to spare; with one CPU they share it. Run:
//   taskset -c 4,5 build-bench/bench/quipster_bench --benchmark_filter=Pipe
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-bench as in bench/CMakeLists.txt).

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "process_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kInput = std::size_t{64} << 20;

// The CPUs this process may run on: the first for quip, the second (or the
// first again) for the pipe's writer. The process is pinned to one of them
// as it starts a program, which inherits that; as it was again once the
// object goes.
class CPinning {
 public:
  CPinning() {
    sched_getaffinity(0, sizeof m_allowed, &m_allowed);
    std::size_t found = 0;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE && found < 2; ++cpu) {
      if (CPU_ISSET(cpu, &m_allowed)) m_cpus[found++] = cpu;
    }
    if (found < 2) m_cpus[1] = m_cpus[0];
  }
  ~CPinning() { sched_setaffinity(0, sizeof m_allowed, &m_allowed); }
  CPinning(const CPinning&) = delete;
  CPinning& operator=(const CPinning&) = delete;

  void ForReader() const { PinTo(m_cpus[0]); }
  void ForWriter() const { PinTo(m_cpus[1]); }

 private:
  static void PinTo(std::size_t cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  }

  cpu_set_t m_allowed{};
  std::size_t m_cpus[2] = {0, 0};
};

// `cat input | reader...`: cat started on the writer's CPU with its output
// into a pipe, the reader then run whole with the pipe as its standard
// input. The time runs from cat's start to the reader's end.
CProcessRun RunThroughPipe(const CPinning& pinning, const std::string& input, const std::vector<std::string>& reader,
                           const std::string& output) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::string cat = "cat";
  std::string file = input;
  char* argv[] = {cat.data(), file.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pinning.ForWriter();
  pid_t writer = -1;
  const bool started = posix_spawnp(&writer, "cat", &actions, nullptr, argv, environ) == 0;
  pinning.ForReader();
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);  // the reader must see the end once cat has gone
  if (!started) {
    ::close(ends[0]);
    return {};
  }
  // The reader opens the pipe by its name in /dev/fd, before it loses the
  // descriptor to its exec.
  CProcessRun run = RunProgram(reader, output, "/dev/fd/" + std::to_string(ends[0]));
  ::close(ends[0]);
  int status = 0;
  const bool catOk = waitpid(writer, &status, 0) == writer && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = run.ok && catOk;
  return run;
}

long PeakKiB(const std::string& peakFile) {
  long peak = 0;
  std::ifstream(peakFile) >> peak;
  return peak;
}

void BM_QuipThroughPipeBesideFile64MiB(benchmark::State& state) {
  const std::string prose = ManualProse(kInput, CTextEncoding::kCp932);
  if (prose.empty()) {
    state.SkipWithError("the prose could not be read; see the message above");
    return;
  }
  const fs::path dir = MakeScratchFolder("quipster-pipe");
  const std::string input = (dir / "prose.txt").string();
  std::ofstream(input, std::ios::binary) << prose;
  const std::string output = (dir / "out.txt").string();
  const std::string peakFile = (dir / "peak").string();
  const std::vector<std::string> quip = {QUIPSTER_PEAK_MEMORY, peakFile, QUIP_PROGRAM, "-l", "4", "-s", "1"};
  std::vector<std::string> quipOnFile = quip;
  quipOnFile.push_back(input);

  const CPinning pinning;
  pinning.ForReader();
  double piped = 0;
  double direct = 0;
  long pipePeak = 0;
  long filePeak = 0;
  for (auto _ : state) {
    const CProcessRun fileRun = RunProgram(quipOnFile, output);
    filePeak = std::max(filePeak, PeakKiB(peakFile));
    const CProcessRun pipeRun = RunThroughPipe(pinning, input, quip, output);
    pipePeak = std::max(pipePeak, PeakKiB(peakFile));
    if (!fileRun.ok || !pipeRun.ok) state.SkipWithError("a run failed");
    state.SetIterationTime(pipeRun.seconds);
    piped += pipeRun.seconds;
    direct += fileRun.seconds;
  }
  fs::remove_all(dir);
  const auto iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(prose.size()));
  state.counters["pipe/file"] = direct > 0 ? piped / direct : 0;
  state.counters["file_ms"] = iterations > 0 ? direct * 1000 / iterations : 0;
  state.counters["pipe_peak_MiB"] = static_cast<double>(pipePeak) / 1024;
  state.counters["file_peak_MiB"] = static_cast<double>(filePeak) / 1024;
}
BENCHMARK(BM_QuipThroughPipeBesideFile64MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

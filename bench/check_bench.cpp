// Checking a mode file of many words (quip --check), beside loading it.
//
// BM_CheckDictionaryWords/utf8:<0|1>: CheckModeFile on a mode file of
// 100,000 of the dictionary's words (corpus.h), spread over it, in CP932
// (CR LF) or UTF-8, for both encodings as quip --check has it by default.
// Real words begin one another often (「日本」, 「日本語」), so the file has
// unreachable rules to find, as a large mode of a user's would. Every
// iteration also loads the same file with CMode::LoadFile, and the counter
// x_load is the check's time over the load's, both from the same run.
//
// Run, pinned to one core:
//   taskset -c 6 build-bench/bench/quipster_bench --benchmark_filter=CheckDictionaryWords
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "engine/mode.h"
#include "engine/mode_check.h"

namespace {

constexpr std::size_t kWords = 100000;

// `count` of the dictionary's words, spread evenly over it.
std::vector<std::string> SpreadDictionaryWords(std::size_t count) {
  const std::vector<std::string>& all = DictionaryWords();
  std::vector<std::string> words;
  if (all.size() < count) return words;
  for (std::size_t i = 0; i < count; ++i) words.push_back(all[i * all.size() / count]);
  return words;
}

double SecondsOf(const auto& operation) {
  const auto start = std::chrono::steady_clock::now();
  operation();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CheckDictionaryWords(benchmark::State& state) {
  const CTextEncoding encoding = state.range(0) == 0 ? CTextEncoding::kCp932 : CTextEncoding::kUtf8;
  const std::vector<std::string> words = SpreadDictionaryWords(kWords);
  if (words.empty()) {
    state.SkipWithError("no dictionary; see the message above");
    return;
  }
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quipster_check_bench.mode";
  std::ofstream(path, std::ios::binary) << ModeFileOfWords(words, encoding);

  CModeCheck check;
  double checkSeconds = 0;
  double loadSeconds = 0;
  for (auto _ : state) {
    const double seconds = SecondsOf([&] {
      if (!CheckModeFile(path.string(), std::nullopt, check).ok()) state.SkipWithError("the file could not be read");
    });
    checkSeconds += seconds;
    state.SetIterationTime(seconds);
    loadSeconds += SecondsOf([&] {
      CMode mode;
      benchmark::DoNotOptimize(mode.LoadFile(path.string()).ok());
    });
  }
  std::filesystem::remove(path);
  state.counters["findings"] = static_cast<double>(check.findings.size());
  state.counters["x_load"] = loadSeconds > 0 ? checkSeconds / loadSeconds : 0;
}
BENCHMARK(BM_CheckDictionaryWords)->ArgName("utf8")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

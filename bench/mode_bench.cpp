// Modes of many rules: loading a mode file of 100,000 rules and setting up
// a pass with it (the pass over an empty text, which is all set-up),
// loading one rule of 10,000 and 40,000 alternatives and writing it in
// UTF-8 for a document, the
// pass with 10,000 rules over 16 MiB of the prose, and the pass over 1 MiB
// with the built-in rules and as many more as make 12, 13, 32 and 64
// distinct prefixes. The added rules are two-kanji words the prose never
// has, so they cost only what looking for them costs; compare the Time
// columns with BM_TransformBuiltInMode.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/mode_file.h"
#include "pass/progress_sink.h"
#include "pass/transform_text.h"

namespace {

// `count` distinct patterns of two kanji (CP932 lead bytes 0x89-0x9F), each
// inserting 「（笑）」 before it, as mode file lines.
std::string ModeFileOfWords(std::size_t count) {
  std::string file = "n many\r\n";
  std::uint32_t state = 12345;
  const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  const auto kanji = [&](std::string& into) {
    into += static_cast<char>(0x89 + next() % 23);
    const unsigned trail = 0x40 + next() % 188;
    into += static_cast<char>(trail >= 0x7F ? trail + 1 : trail);  // 7F is no second byte
  };
  std::string seen;
  for (std::size_t i = 0; i < count; ++i) {
    std::string word;
    kanji(word);
    kanji(word);
    // Two kanji from 23 * 188 each give more than enough distinct words; a
    // repeat just adds an alternative.
    file += "b " + word + " \x81\x69\x8F\xCE\x81\x6A\r\n";
  }
  return file;
}

// One pattern, です。, with `count` alternatives of different texts, as a
// long list of endings that someone has collected.
std::string ModeFileOfAlternatives(std::size_t count) {
  std::string file = "n endings\r\n";
  for (std::size_t i = 0; i < count; ++i) {
    // r です。 ではない<i>。
    file += "r \x82\xC5\x82\xB7\x81\x42 \x82\xC5\x82\xCD\x82\xC8\x82\xA2" + std::to_string(i) + "\x81\x42\r\n";
  }
  return file;
}

CMode ModeOf(const std::string& file) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quipster_bench.mode";
  std::ofstream(path, std::ios::binary) << file;
  CMode mode;
  const bool loaded = mode.LoadFile(path.string()).ok();
  std::filesystem::remove(path);
  if (!loaded) std::abort();  // the benchmarks would measure another mode
  return mode;
}

void BM_LoadAndSetUpRules(benchmark::State& state) {
  const std::string file = ModeFileOfWords(static_cast<std::size_t>(state.range(0)));
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quipster_bench_many.mode";
  std::ofstream(path, std::ios::binary) << file;
  CNoProgress progress;
  for (auto _ : state) {
    CMode mode;
    if (!mode.LoadFile(path.string()).ok()) {
      state.SkipWithError("the mode file could not be loaded");
      break;
    }
    std::string empty;
    TransformText(empty, mode, 4, false, false, progress, 1u);
    benchmark::DoNotOptimize(mode.GetRules().data());
  }
  std::filesystem::remove(path);
  state.counters["rules"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadAndSetUpRules)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadManyAlternatives(benchmark::State& state) {
  const std::string file = ModeFileOfAlternatives(static_cast<std::size_t>(state.range(0)));
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quipster_bench_alternatives.mode";
  std::ofstream(path, std::ios::binary) << file;
  for (auto _ : state) {
    CMode mode;
    if (!mode.LoadFile(path.string()).ok()) {
      state.SkipWithError("the mode file could not be loaded");
      break;
    }
    benchmark::DoNotOptimize(mode.GetRules().data());
  }
  std::filesystem::remove(path);
  state.counters["alternatives"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadManyAlternatives)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The CP932 mode written in UTF-8, as for a UTF-8 document.
void BM_ConvertManyAlternatives(benchmark::State& state) {
  const CMode mode = ModeOf(ModeFileOfAlternatives(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    const CModeForEncoding converted = ConvertMode(mode, CTextEncoding::kUtf8);
    benchmark::DoNotOptimize(converted.mode.GetRules().data());
  }
  state.counters["alternatives"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ConvertManyAlternatives)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_TransformManyRules16MiB(benchmark::State& state) {
  const CMode mode = ModeOf(ModeFileOfWords(static_cast<std::size_t>(state.range(0))));
  static const std::string text = JapaneseProseOfSize(std::size_t{16} << 20);
  CNoProgress progress;
  TimeOnFreshCopies(state, text, [&](std::string& work) {
    TransformText(work, mode, 2, false, false, progress, 20240501u);
  });
}
BENCHMARK(BM_TransformManyRules16MiB)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The built-in rules and words enough to make `prefixes` distinct prefixes.
void BM_TransformPrefixes(benchmark::State& state) {
  const std::size_t prefixes = static_cast<std::size_t>(state.range(0));
  CMode mode = ModeOf(ModeFileOfWords(prefixes - CMode().GetRules().size()));
  CMode builtIn;
  for (const CModeRule& rule : mode.GetRules()) builtIn.AppendRule(rule);
  CNoProgress progress;
  TimeOnFreshCopies(state, JapaneseProse(), [&](std::string& work) {
    TransformText(work, builtIn, 2, false, false, progress, 20240501u);
  });
}
BENCHMARK(BM_TransformPrefixes)->ArgName("prefixes")->Arg(12)->Arg(13)->Arg(32)->Arg(64)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

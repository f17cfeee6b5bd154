// UTF-8 beside CP932: the pass with the built-in mode written in UTF-8 over
// the prose of BM_TransformBuiltInMode in UTF-8, and the detection of a
// text's encoding over 64 MiB (UTF-8, Shift_JIS, EUC-JP) and the check of the
// Shift_JIS text alone, beside the pass over the same 64 MiB. Compare the
// Time columns: the prose is the same, its bytes half as many again.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "engine/mode_conversion.h"
#include "engine/text_encoding.h"
#include "pass/progress_sink.h"
#include "pass/transform_text.h"

namespace {

constexpr std::size_t k64MiB = std::size_t{64} << 20;

const CMode& BuiltInModeInUtf8() {
  static const CMode mode = ConvertMode(CMode(), CTextEncoding::kUtf8).mode;
  return mode;
}

const std::string& Utf8Prose64MiB() {
  static const std::string text = JapaneseProseUtf8OfSize(k64MiB);
  return text;
}

const std::string& Cp932Prose64MiB() {
  static const std::string text = JapaneseProseOfSize(k64MiB);
  return text;
}

// Levels 0, 2 and 4, each copy of the text timed by hand.
void AtLevels(benchmark::internal::Benchmark* levels) {
  levels->ArgName("level")->Arg(0)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_TransformUtf8BuiltInMode(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  CNoProgress progress;
  TimeOnFreshCopies(state, JapaneseProseUtf8(), [&](std::string& text) {
    TransformText(text, BuiltInModeInUtf8(), level, false, false, progress, 20240501u);
  });
}
BENCHMARK(BM_TransformUtf8BuiltInMode)->Apply(AtLevels);

// EUC-JP, where the walk also tells where characters begin.
void BM_TransformEucJpBuiltInMode(benchmark::State& state) {
  static const CMode mode = ConvertMode(CMode(), CTextEncoding::kEucJp).mode;
  static const std::string prose =
      ConvertText(JapaneseProse(), CTextEncoding::kCp932, CTextEncoding::kEucJp).value_or(std::string());
  const int level = static_cast<int>(state.range(0));
  CNoProgress progress;
  TimeOnFreshCopies(state, prose, [&](std::string& text) {
    TransformText(text, mode, level, false, false, progress, 20240501u);
  });
}
BENCHMARK(BM_TransformEucJpBuiltInMode)->Apply(AtLevels);

// Valid UTF-8 is looked at to its end.
void BM_DetectUtf8_64MiB(benchmark::State& state) {
  const std::string& text = Utf8Prose64MiB();
  for (auto _ : state) benchmark::DoNotOptimize(DetectEncoding(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DetectUtf8_64MiB)->Unit(benchmark::kMillisecond);

// Shift_JIS prose is looked at to its end as well: it fails the UTF-8 and
// EUC-JP checks early, and is then checked to be valid Shift_JIS.
void BM_DetectCp932_64MiB(benchmark::State& state) {
  const std::string& text = Cp932Prose64MiB();
  for (auto _ : state) benchmark::DoNotOptimize(DetectEncoding(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DetectCp932_64MiB)->Unit(benchmark::kMillisecond);

// The part of that detection that reads the whole text: the check that it
// is valid Shift_JIS.
void BM_IsValidCp932_64MiB(benchmark::State& state) {
  const std::string& text = Cp932Prose64MiB();
  for (auto _ : state) benchmark::DoNotOptimize(IsValidText(text, CTextEncoding::kCp932));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_IsValidCp932_64MiB)->Unit(benchmark::kMillisecond);

// EUC-JP prose is valid Shift_JIS in part only, and both readings are scored.
void BM_DetectEucJp_64MiB(benchmark::State& state) {
  static const std::string text =
      ConvertText(Cp932Prose64MiB(), CTextEncoding::kCp932, CTextEncoding::kEucJp).value_or(std::string());
  for (auto _ : state) benchmark::DoNotOptimize(DetectEncoding(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DetectEucJp_64MiB)->Unit(benchmark::kMillisecond);

// The pass the detection comes before, on the same text at the default level.
void BM_TransformUtf8_64MiB(benchmark::State& state) {
  CNoProgress progress;
  TimeOnFreshCopies(state, Utf8Prose64MiB(), [&](std::string& text) {
    TransformText(text, BuiltInModeInUtf8(), 2, false, false, progress, 20240501u);
  });
}
BENCHMARK(BM_TransformUtf8_64MiB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

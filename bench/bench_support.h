#ifndef QUIPSTER_BENCH_BENCH_SUPPORT_H_
#define QUIPSTER_BENCH_BENCH_SUPPORT_H_

// The inputs of the benchmarks, each exactly kInputSize bytes, built once on
// first use, and the timed loop they share.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t kInputSize = std::size_t{1} << 20;  // 1 MiB

// CP932 prose with CR LF line ends: the bundled sample repeated.
const std::string& JapaneseProse();
// The same repeated to `size` bytes, and the same without its line ends, as
// one paragraph.
std::string JapaneseProseOfSize(std::size_t size);
std::string JapaneseProseAsOneParagraph(std::size_t size);
// The same prose in UTF-8 (about half as long again), and the same repeated
// to `size` bytes, cut at a line end.
const std::string& JapaneseProseUtf8();
std::string JapaneseProseUtf8OfSize(std::size_t size);
// CP932 HTML: a diary page of entries with headings, paragraphs, links,
// attributes, lists, images and "<!-- -->" comments, its text from the sample.
const std::string& HtmlPage();
// C++ source of this tree with both comment kinds, repeated.
const std::string& CppSource();

// Runs `op` on a fresh copy of `input` in every iteration and times only the
// call: the copy is made before the clock starts, and the benchmark must be
// registered with UseManualTime(). Clock reads cost tens of nanoseconds,
// nothing against the 0.1 ms or more of each call, and unlike PauseTiming
// they do not stop and restart the library's timers. Reports the bytes
// processed (input bytes) and, as "out/in", the output's size relative to
// the input's, which shows how much the operation changed.
//
// An input that could not be built (an empty one) skips the benchmark.
template <typename Operation>
void TimeOnFreshCopies(benchmark::State& state, const std::string& input, Operation op) {
  if (input.empty()) {
    state.SkipWithError("the input could not be built; see the message above");
    return;
  }
  std::string work;
  for (auto _ : state) {
    work.assign(input);  // reuses the buffer the previous iteration left
    benchmark::ClobberMemory();
    const auto start = std::chrono::steady_clock::now();
    op(work);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
  state.counters["out/in"] =
      static_cast<double>(work.size()) / static_cast<double>(input.size());
}

#endif  // QUIPSTER_BENCH_BENCH_SUPPORT_H_

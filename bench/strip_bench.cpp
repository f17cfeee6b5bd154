// The tag strip and the comment strip, each alone, over 1 MiB of CP932 HTML
// (a generated diary page) and over 1 MiB of this tree's C++ source; and
// both, tags first, over those and 1 MiB of the manual pages' prose in CP932,
// on the whole text and on the text in pieces (CStripSink) as quip runs them
// on the walk's. Each iteration of a strip on the whole text strips a fresh
// copy; only the strip is timed, so read the Time column and
// bytes_per_second (the CPU column also counts the copy). Run, pinned to one
// core:
//   taskset -c 2 build-bench/bench/quipster_bench --benchmark_filter=Strip
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-bench as in bench/CMakeLists.txt).

#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "corpus.h"
#include "pass/strip_text.h"

namespace {

void BM_StripTagsHtml(benchmark::State& state) {
  TimeOnFreshCopies(state, HtmlPage(), StripTags);
}

void BM_StripTagsCpp(benchmark::State& state) {
  TimeOnFreshCopies(state, CppSource(), StripTags);
}

void BM_StripCommentsHtml(benchmark::State& state) {
  TimeOnFreshCopies(state, HtmlPage(), StripComments);
}

void BM_StripCommentsCpp(benchmark::State& state) {
  TimeOnFreshCopies(state, CppSource(), StripComments);
}

BENCHMARK(BM_StripTagsHtml)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StripTagsCpp)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StripCommentsHtml)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StripCommentsCpp)->UseManualTime()->Unit(benchmark::kMicrosecond);

const std::string& Prose() {
  static const std::string text = ManualProse(kInputSize, CTextEncoding::kCp932);
  return text;
}

void StripBoth(std::string& text) {
  StripTags(text);
  StripComments(text);
}

void BM_StripBothWhole(benchmark::State& state, const std::string& (*input)()) {
  TimeOnFreshCopies(state, input(), StripBoth);
}

// Counts what stays, keeping none of it.
class CCountingSink final : public CTextSink {
 public:
  CStatus Write(std::string_view bytes) override {
    kept += bytes.size();
    return {};
  }
  std::size_t kept = 0;
};

// The text in pieces of 64 KiB, so that tags and comments cross their ends.
void BM_StripBothInPieces(benchmark::State& state, const std::string& (*input)()) {
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  const std::string_view text = input();
  if (text.empty()) {
    state.SkipWithError("the input could not be built; see the message above");
    return;
  }
  std::size_t kept = 0;
  for (auto _ : state) {
    CCountingSink counted;
    CStripSink strips(true, true, counted);
    for (std::size_t at = 0; at < text.size(); at += kPiece) (void)strips.Write(text.substr(at, kPiece));
    (void)strips.Finish();
    kept = counted.kept;
    benchmark::DoNotOptimize(kept);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["out/in"] = static_cast<double>(kept) / static_cast<double>(text.size());
}

BENCHMARK_CAPTURE(BM_StripBothWhole, Html, HtmlPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StripBothWhole, Cpp, CppSource)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StripBothWhole, Prose, Prose)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StripBothInPieces, Html, HtmlPage)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StripBothInPieces, Cpp, CppSource)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StripBothInPieces, Prose, Prose)->Unit(benchmark::kMicrosecond);

}  // namespace

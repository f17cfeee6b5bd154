// The tag strip and the comment strip, each alone, over 1 MiB of CP932 HTML
// (a generated diary page) and over 1 MiB of this tree's C++ source. Each
// iteration strips a fresh copy; only the strip is timed, so read the Time
// column and bytes_per_second (the CPU column also counts the copy). Run,
// pinned to one core:
//   taskset -c 2 build-bench/bench/quipster_bench --benchmark_filter=Strip
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-bench as in bench/CMakeLists.txt).

#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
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

}  // namespace

// The text view opening 1,048,575 bytes of CP932 prose (the longest file the
// document read before it took up to 1 GiB; long_text_bench.cpp goes on from
// there): the bundled sample repeated, once with its CR LF line ends (short
// lines) and once with every CR and LF removed (one paragraph).
// Each iteration times SetText on a view shown at 800 x 600 on the offscreen
// platform, then grab() of the view, which paints it: SetText decodes the
// bytes, finds every line break opportunity and wraps the whole text at the
// view's width (so the scroll bar is exact), and the paint shapes and draws
// the lines on screen. "Open" reuses one view, as the program does from the
// second file on; "FirstOpen" makes a new view each time (made and shown
// untimed), so it also measures the characters' advances for the first
// time. "Resize" times a change of the window's width with a repaint, which
// wraps everything again. "Decode" is DecodeCp932 alone. "OpenMarking"
// opens the text the built-in mode made of the prose at level 2, with its
// change list and the changes marked, as the viewer does with 書き換えた箇所
// on: the marks are made from the list on the first paint and only those of
// the lines on screen are drawn; "OpenRewritten" opens the same text without
// them, for the difference; "Repaint" paints that text again, the marks
// made. Run, pinned to one
// core:
//   taskset -c 4 build-bench/bench/quipster_bench --benchmark_filter=View
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-bench as in bench/CMakeLists.txt).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "bench_support.h"
#include "document/qt/cp932_display.h"
#include "document/roll_history.h"
#include "pass/progress_sink.h"
#include "pass/transform_text.h"
#include "qt_bench_support.h"
#include "shell/change_marks.h"
#include "shell/quipster_view.h"

namespace {

constexpr std::size_t kTextSize = 1048575;

const std::string& ShortLines() {
  static const std::string text = JapaneseProseOfSize(kTextSize);
  return text;
}

const std::string& OneParagraph() {
  static const std::string text = JapaneseProseAsOneParagraph(kTextSize);
  return text;
}

std::unique_ptr<CQuipsterView> ShownView() {
  auto view = std::make_unique<CQuipsterView>();
  view->resize(800, 600);
  view->show();
  QCoreApplication::processEvents();
  return view;
}

template <typename Operation>
void TimeManually(benchmark::State& state, const std::string& text, Operation operation) {
  if (text.empty()) {
    state.SkipWithError("the input could not be built; see the message above");
    return;
  }
  EnsureApplication();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    operation();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void Open(benchmark::State& state, const std::string& text) {
  EnsureApplication();
  const std::unique_ptr<CQuipsterView> view = ShownView();
  TimeManually(state, text, [&] {
    view->SetText(text, CTextEncoding::kCp932);
    const QPixmap shown = view->grab();
    const qint64 key = shown.cacheKey();
    benchmark::DoNotOptimize(key);
  });
  if (view->DisplayedText().isEmpty()) state.SkipWithError("nothing was shown");
}

void FirstOpen(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("the input could not be built; see the message above");
    return;
  }
  EnsureApplication();
  for (auto _ : state) {
    const std::unique_ptr<CQuipsterView> view = ShownView();
    const auto start = std::chrono::steady_clock::now();
    view->SetText(text, CTextEncoding::kCp932);
    const QPixmap shown = view->grab();
    const auto stop = std::chrono::steady_clock::now();
    const qint64 key = shown.cacheKey();
    benchmark::DoNotOptimize(key);
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void Resize(benchmark::State& state, const std::string& text) {
  EnsureApplication();
  const std::unique_ptr<CQuipsterView> view = ShownView();
  view->SetText(text, CTextEncoding::kCp932);
  int width = 800;
  TimeManually(state, text, [&] {
    width = width == 800 ? 780 : 800;
    view->resize(width, 600);
    QCoreApplication::processEvents();
    const QPixmap shown = view->grab();
    const qint64 key = shown.cacheKey();
    benchmark::DoNotOptimize(key);
  });
}

// The prose rewritten by the built-in mode at level 2, and its changes.
const CRollChanges& Rewritten(std::string& text) {
  static std::string rewritten;
  static CRollChanges changes;
  if (!changes.Listed()) {
    CNoProgress progress;
    auto list = std::make_shared<CChangeList>();
    rewritten = TransformedText(ShortLines(), changes.mode, 2, false, false, progress, 20240501u, list.get());
    changes.list = std::move(list);
  }
  text = rewritten;
  return changes;
}

// Times opening the rewritten prose with its changes marked or not, each
// time afresh (`again`: painting it again, opened once).
void TimeRewritten(benchmark::State& state, bool marking, bool again) {
  EnsureApplication();
  std::string text;
  const CRollChanges& changes = Rewritten(text);
  const std::unique_ptr<CQuipsterView> view = ShownView();
  view->SetShowChanges(marking);
  const auto open = [&] {
    view->SetText(text, CTextEncoding::kCp932);
    if (marking) view->SetChanges(&changes);
  };
  if (again) open();
  TimeManually(state, text, [&] {
    if (!again) open();
    const QPixmap shown = view->grab();
    const qint64 key = shown.cacheKey();
    benchmark::DoNotOptimize(key);
  });
  state.counters["changes"] = static_cast<double>(changes.list->size());
}

void BM_ViewChangeMarks(benchmark::State& state) {
  std::string text;
  const CRollChanges& changes = Rewritten(text);
  TimeManually(state, text, [&] {
    const std::vector<CChangeMark> marks = ChangeMarks(text, CTextEncoding::kCp932, *changes.list);
    benchmark::DoNotOptimize(marks.data());
  });
}

void BM_ViewDecodeCp932(benchmark::State& state) {
  const std::string& text = ShortLines();
  TimeManually(state, text, [&] {
    const QString decoded = DecodeCp932(text);
    benchmark::DoNotOptimize(decoded.constData());
  });
}

void BM_ViewOpenShortLines(benchmark::State& state) { Open(state, ShortLines()); }
void BM_ViewOpenOneParagraph(benchmark::State& state) { Open(state, OneParagraph()); }
void BM_ViewFirstOpenShortLines(benchmark::State& state) { FirstOpen(state, ShortLines()); }
void BM_ViewFirstOpenOneParagraph(benchmark::State& state) { FirstOpen(state, OneParagraph()); }
void BM_ViewResizeShortLines(benchmark::State& state) { Resize(state, ShortLines()); }
void BM_ViewResizeOneParagraph(benchmark::State& state) { Resize(state, OneParagraph()); }
void BM_ViewOpenRewritten(benchmark::State& state) { TimeRewritten(state, false, false); }
void BM_ViewOpenMarking(benchmark::State& state) { TimeRewritten(state, true, false); }
void BM_ViewRepaintRewritten(benchmark::State& state) { TimeRewritten(state, false, true); }
void BM_ViewRepaintMarking(benchmark::State& state) { TimeRewritten(state, true, true); }

BENCHMARK(BM_ViewDecodeCp932)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewOpenShortLines)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewOpenOneParagraph)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFirstOpenShortLines)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFirstOpenOneParagraph)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewResizeShortLines)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewResizeOneParagraph)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewOpenRewritten)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewOpenMarking)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRepaintRewritten)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRepaintMarking)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewChangeMarks)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

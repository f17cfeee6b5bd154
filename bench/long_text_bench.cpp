// Long texts in the viewer: 1 MiB beside 64 MiB of CP932 prose (the manual
// pages' prose, which varies from line to line, CR LF line ends), in one
// run, each figure for both sizes:
//   Open      the viewer, running, opens the file as File > Open does
//             (read, the pass at level 2 with the built-in mode, the text
//             set) and paints its first screen; turn by turn one of two
//             copies, each replacing the other just shown;
//   PageDown  Page Down from the top of a text shown half a second before
//             (a reader's glance at the first screen), painted;
//   CtrlEnd   Ctrl+End there, painted, and CtrlEndAtOnce the same the moment
//             the first screen is painted, before the view has decoded the
//             rest of the text while it waited;
//   PageUpAtTheEnd  Page Up after that Ctrl+End, painted;
//   Resize    the window one step narrower or wider at the end of the text,
//             painted;
//   Tour      the viewer started with the file, a process each time
//             (quipster_long_text_probe): the time until its text is
//             painted, and its peak memory over the whole tour (the first
//             screen, Ctrl+End, Page Up, resizing, Save As, and every line
//             wrapped) against the file's size, peak/file.
// On the offscreen platform, in a window of 800 x 600, with a profile of
// the benchmark's own. Run, pinned to one core:
//   taskset -c 4 build-bench/bench/quipster_bench --benchmark_filter=LongText
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line; build-bench as in bench/CMakeLists.txt).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "corpus.h"
#include "document/single_doc_manager.h"
#include "process_run.h"
#include "qt_bench_support.h"
#include "shell/main_frame.h"
#include "shell/quipster_app.h"
#include "shell/quipster_view.h"

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The prose of `mebibytes` MiB, built once for each size.
const std::string& Prose(std::int64_t mebibytes) {
  static std::string sizes[2];
  std::string& text = sizes[mebibytes == 1 ? 0 : 1];
  if (text.empty()) text = ManualProse(static_cast<std::size_t>(mebibytes) * kMiB, CTextEncoding::kCp932);
  return text;
}

// A folder of the benchmark's own, with a profile of its own in it, removed
// at the end of the run.
const fs::path& Home() {
  static const fs::path home = [] {
    char pattern[] = "/tmp/quipster-long-XXXXXX";
    const fs::path made = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", made.c_str(), 1);
    std::atexit([] { fs::remove_all(Home()); });
    return made;
  }();
  return home;
}

// The prose of `mebibytes` MiB in a file under Home(), named by `copy`.
std::string ProseFile(std::int64_t mebibytes, int copy) {
  const fs::path path = Home() / ("prose-" + std::to_string(mebibytes) + "-" + std::to_string(copy) + ".txt");
  if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << Prose(mebibytes);
  return path.string();
}

class CQuietMessages final : public CMessageSink {
 public:
  void ShowMessage(const std::string&) override {}
};

// The viewer, started without a file and shown at 800 x 600, as a user
// starts it.
class CRunningViewer {
 public:
  CRunningViewer() {
    EnsureApplication();
    QApplication::setOrganizationName(QStringLiteral("Papaya"));
    QApplication::setApplicationName(QStringLiteral("Quipster"));
    Home();
    m_bStarted = m_app.InitInstance({});
    if (!m_bStarted) return;
    m_app.MainFrame()->resize(800, 600);
    QCoreApplication::processEvents();
  }
  ~CRunningViewer() {
    if (m_bStarted) m_app.ExitInstance();
  }

  bool Started() const { return m_bStarted; }
  CQuipsterApp& App() { return m_app; }
  CQuipsterView& View() { return m_app.MainFrame()->View(); }
  QAbstractScrollArea& Area() { return *View().findChild<QAbstractScrollArea*>(); }
  // Paints the view now, as the window system would ask it to.
  void Paint() { Area().viewport()->repaint(); }
  // Presses `key` in the view, as the keyboard does, and paints.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&Area(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&Area(), &release);
    Paint();
  }

 private:
  CQuietMessages m_messages;
  CQuipsterApp m_app{&m_messages};
  bool m_bStarted = false;
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool Skipped(benchmark::State& state, const CRunningViewer& viewer, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("the prose could not be built; see the message above");
    return true;
  }
  if (!viewer.Started()) {
    state.SkipWithError("the viewer did not start");
    return true;
  }
  return false;
}

void BM_LongTextOpen(benchmark::State& state) {
  const std::string& text = Prose(state.range(0));
  CRunningViewer viewer;
  if (Skipped(state, viewer, text)) return;
  // Two files, in turns: opening the file that is open only brings the
  // window to the front.
  const std::string files[] = {ProseFile(state.range(0), 0), ProseFile(state.range(0), 1)};
  int turn = 0;
  bool opened = true;
  for (auto _ : state) {
    const std::string& file = files[turn++ % 2];
    const Clock::time_point start = Clock::now();
    opened = viewer.App().Manager()->FileOpen(file) && opened;
    viewer.Paint();
    state.SetIterationTime(SecondsSince(start));
  }
  if (!opened) state.SkipWithError("the file did not open");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Times `step` in a text just set, the view at its top; first, untimed,
// `before`, and half a second of the event loop (a reader's glance at the
// first screen, while the view decodes the rest), unless `atOnce`.
template <typename Before, typename Step>
void TimeInText(benchmark::State& state, bool atOnce, Before before, Step step) {
  const std::string& text = Prose(state.range(0));
  CRunningViewer viewer;
  if (Skipped(state, viewer, text)) return;
  for (auto _ : state) {
    state.PauseTiming();
    viewer.View().SetText(text, CTextEncoding::kCp932);
    viewer.Paint();
    if (!atOnce) {
      const Clock::time_point shown = Clock::now();
      while (SecondsSince(shown) < 0.5) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    before(viewer);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    step(viewer);
    state.SetIterationTime(SecondsSince(start));
  }
}

void Nothing(CRunningViewer&) {}
void PressPageDown(CRunningViewer& viewer) { viewer.Press(Qt::Key_PageDown); }
void PressPageUp(CRunningViewer& viewer) { viewer.Press(Qt::Key_PageUp); }
void PressCtrlEnd(CRunningViewer& viewer) { viewer.Press(Qt::Key_End, Qt::ControlModifier); }

void BM_LongTextPageDown(benchmark::State& state) { TimeInText(state, false, Nothing, PressPageDown); }
void BM_LongTextCtrlEnd(benchmark::State& state) { TimeInText(state, false, Nothing, PressCtrlEnd); }
void BM_LongTextCtrlEndAtOnce(benchmark::State& state) { TimeInText(state, true, Nothing, PressCtrlEnd); }
void BM_LongTextPageUpAtTheEnd(benchmark::State& state) { TimeInText(state, false, PressCtrlEnd, PressPageUp); }

void BM_LongTextResize(benchmark::State& state) {
  const std::string& text = Prose(state.range(0));
  CRunningViewer viewer;
  if (Skipped(state, viewer, text)) return;
  viewer.View().SetText(text, CTextEncoding::kCp932);
  viewer.Press(Qt::Key_End, Qt::ControlModifier);
  QMainWindow& frame = *viewer.App().MainFrame();
  int width = 800;
  for (auto _ : state) {
    width = width == 800 ? 780 : 800;
    const Clock::time_point start = Clock::now();
    frame.resize(width, 600);
    QCoreApplication::sendPostedEvents();
    viewer.Paint();
    state.SetIterationTime(SecondsSince(start));
  }
}

// The probe's time until its text was painted, and its peak memory.
void BM_LongTextTour(benchmark::State& state) {
  const std::string& text = Prose(state.range(0));
  if (text.empty()) {
    state.SkipWithError("the prose could not be built; see the message above");
    return;
  }
  const std::string file = ProseFile(state.range(0), 0);
  const std::string peakFile = (Home() / "peak").string();
  const std::string timesFile = (Home() / "painted").string();
  const std::string saveAs = (Home() / "saved.txt").string();
  long peak = 0;
  bool toured = true;
  for (auto _ : state) {
    const std::string start = std::to_string(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
    const CProcessRun run = RunProgram(
        {QUIPSTER_PEAK_MEMORY, peakFile, QUIPSTER_LONG_TEXT_PROBE, file, saveAs, timesFile, start}, "/dev/null");
    std::error_code noFile;
    toured = run.ok && fs::file_size(saveAs, noFile) >= text.size() && toured;
    double painted = 0;
    std::ifstream(timesFile) >> painted;
    long peakKiB = 0;
    std::ifstream(peakFile) >> peakKiB;
    peak = std::max(peak, peakKiB);
    state.SetIterationTime(painted);
  }
  if (!toured) state.SkipWithError("the tour did not end well");
  state.counters["peak/file"] = static_cast<double>(peak) * 1024 / static_cast<double>(text.size());
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}

#define QUIPSTER_LONG_TEXT(name) \
  BENCHMARK(name)->Arg(1)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond)

QUIPSTER_LONG_TEXT(BM_LongTextOpen);
QUIPSTER_LONG_TEXT(BM_LongTextPageDown)->Iterations(5);
QUIPSTER_LONG_TEXT(BM_LongTextCtrlEnd)->Iterations(5);
QUIPSTER_LONG_TEXT(BM_LongTextCtrlEndAtOnce)->Iterations(5);
QUIPSTER_LONG_TEXT(BM_LongTextPageUpAtTheEnd)->Iterations(5);
QUIPSTER_LONG_TEXT(BM_LongTextResize);
QUIPSTER_LONG_TEXT(BM_LongTextTour)->Iterations(2);

}  // namespace

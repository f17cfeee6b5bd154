// quipster_long_text_probe FILE SAVE_AS TIMES START_NS: starts the viewer
// as main does with FILE, on the offscreen platform, and tours the text as
// a reader of a long one would: the first screen, Ctrl+End, Page Up, the
// window narrower and wider again, Save As to SAVE_AS, and then the event
// loop until every line is wrapped (the scroll bar keeps still for a
// while). Writes to TIMES the seconds from START_NS (the steady clock of the
// one who started it, in nanoseconds) until the view was first painted.
// What the long-text benchmark runs, a process each time, for its peak
// memory.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QKeyEvent>
#include <chrono>
#include <fstream>
#include <string>

#include "document/single_doc_manager.h"
#include "shell/main_frame.h"
#include "shell/quipster_app.h"
#include "shell/quipster_view.h"

namespace {

class CQuietMessages final : public CMessageSink {
 public:
  void ShowMessage(const std::string&) override {}
};

// Notes the first paint of the text view's viewport.
class CViewPaintWatcher final : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      const QObject* area = object->parent();
      painted = qobject_cast<const QAbstractScrollArea*>(area) != nullptr &&
                qobject_cast<const CQuipsterView*>(area->parent()) != nullptr;
      if (painted) at = std::chrono::steady_clock::now();
    }
    return false;
  }
  bool painted = false;
  std::chrono::steady_clock::time_point at;
};

// Runs the event loop until the scroll bar's range has kept still for a
// second and a half, or two minutes have gone.
void WaitForAllLines(const QScrollBar& bar) {
  QElapsedTimer still;
  QElapsedTimer waited;
  still.start();
  waited.start();
  int maximum = bar.maximum();
  while (still.elapsed() < 1500 && waited.elapsed() < 120000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (bar.maximum() != maximum) {
      maximum = bar.maximum();
      still.restart();
    }
  }
}

// Presses `key` in `target`, as the keyboard does.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(target, &release);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Papaya"));
  QApplication::setApplicationName(QStringLiteral("Quipster"));
  CViewPaintWatcher watcher;
  application.installEventFilter(&watcher);
  CQuietMessages messages;
  CQuipsterApp app(&messages);
  if (!app.InitInstance({argv[1]})) return 1;
  QElapsedTimer waited;
  waited.start();
  while (!watcher.painted && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (!watcher.painted) return 1;
  const std::chrono::steady_clock::time_point started{std::chrono::nanoseconds(std::stoll(argv[4]))};
  std::ofstream(argv[3]) << std::chrono::duration<double>(watcher.at - started).count() << '\n';

  CMainFrame& frame = *app.MainFrame();
  auto* const area = frame.View().findChild<QAbstractScrollArea*>();
  Press(area, Qt::Key_End, Qt::ControlModifier);
  for (int page = 0; page < 3; ++page) Press(area, Qt::Key_PageUp);
  QCoreApplication::processEvents();
  frame.resize(frame.width() - 20, frame.height());
  QCoreApplication::processEvents();
  frame.resize(frame.width() + 20, frame.height());
  QCoreApplication::processEvents();
  const bool saved = app.Manager()->FileSaveAs(argv[2]);
  WaitForAllLines(*area->verticalScrollBar());
  app.ExitInstance();
  return saved ? 0 : 1;
}

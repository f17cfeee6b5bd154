// Starts the viewer as main does, with the file given (or none), on the
// offscreen platform, and ends as soon as the text view in its window has
// been painted: what the start-up benchmark runs, one process a time.
// Without a file the window is first painted by the event loop, with one
// while the program starts, so the probe runs the loop until the view has
// been painted either way.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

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
    }
    return false;
  }
  bool painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Papaya"));
  QApplication::setApplicationName(QStringLiteral("Quipster"));
  CViewPaintWatcher watcher;
  application.installEventFilter(&watcher);
  std::vector<std::string> parameters(argv + 1, argv + argc);
  CQuietMessages messages;
  CQuipsterApp app(&messages);
  const bool started = app.InitInstance(parameters);
  QElapsedTimer waited;
  waited.start();
  while (started && !watcher.painted && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  app.ExitInstance();
  return started && watcher.painted ? 0 : 1;
}

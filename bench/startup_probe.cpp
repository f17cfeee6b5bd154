// Starts the viewer as main does, with the file given (or none), on the
// offscreen platform, and ends as soon as its window is shown and painted:
// what the start-up benchmark runs, one process a time.

#include <QApplication>

#include "shell/quipster_app.h"

namespace {

class CQuietMessages final : public CMessageSink {
 public:
  void ShowMessage(const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Papaya"));
  QApplication::setApplicationName(QStringLiteral("Quipster"));
  std::vector<std::string> parameters(argv + 1, argv + argc);
  CQuietMessages messages;
  CQuipsterApp app(&messages);
  const bool started = app.InitInstance(parameters);
  app.ExitInstance();
  return started ? 0 : 1;
}

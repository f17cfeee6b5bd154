#ifndef QUIPSTER_SHELL_TOOLKIT_START_H_
#define QUIPSTER_SHELL_TOOLKIT_START_H_

#include <QtGlobal>
#include <QString>
#include <QStringList>

// Watches the toolkit while its application object is made. When the
// toolkit cannot start (no display to connect to, no usable platform), it
// gives up with a fatal message and would abort the process; instead the
// user is told in Japanese on standard error why no window can open, and
// the process ends with exit status 1. The toolkit's other messages of that
// time are held back and passed on once it has started; when it fails, they
// follow the Japanese message, as the toolkit's reasons.
class CToolkitStartGuard {
 public:
  CToolkitStartGuard();
  // The toolkit has started: its messages go where they went before.
  ~CToolkitStartGuard();
  CToolkitStartGuard(const CToolkitStartGuard&) = delete;
  CToolkitStartGuard& operator=(const CToolkitStartGuard&) = delete;

  // What the user is told when no window can open: the display the
  // environment names (or that it names none), then the toolkit's reasons,
  // one a line.
  static QString FailureText(const QStringList& toolkitReasons);

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  QtMessageHandler m_previous;
};

#endif  // QUIPSTER_SHELL_TOOLKIT_START_H_

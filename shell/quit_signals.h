#ifndef QUIPSTER_SHELL_QUIT_SIGNALS_H_
#define QUIPSTER_SHELL_QUIT_SIGNALS_H_

#include <QObject>

class QSocketNotifier;

// SIGTERM (the desktop logging out), SIGHUP (the terminal gone) and SIGINT
// (Ctrl+C where the viewer was started) are to end the viewer as its Exit
// does, with the settings and the recent files written, rather than at
// once. The handler only puts the signal into a pipe of the program's own;
// the event loop takes it from there and says so (Arrived), so that the
// program ends from where it stands. A signal the program was started
// ignoring (nohup) stays ignored. One at a time.
class CQuitSignals final : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers.
  CQuitSignals();
  // Puts back what the signals did before.
  ~CQuitSignals() override;
  CQuitSignals(const CQuitSignals&) = delete;
  CQuitSignals& operator=(const CQuitSignals&) = delete;

  // The first signal that arrived, 0 while none has.
  int Received() const { return m_nReceived; }
  // Ends the program by the signal that arrived, as it would have ended
  // without a handler, so that whoever started it can tell (a shell ends its
  // loop on Ctrl+C); returns when none has.
  void EndAsTheSignalWould() const;

 signals:
  void Arrived(int signal);

 private:
  void TakeSignals();

  QSocketNotifier* m_notifier = nullptr;
  int m_nReceived = 0;
};

#endif  // QUIPSTER_SHELL_QUIT_SIGNALS_H_

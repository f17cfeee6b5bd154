/*
 * Turns SIGTERM, SIGHUP and SIGINT into Qt signals by way of a non-blocking pipe. The handler
 * writes the signal's number as one byte; a notifier on the read end wakes the event loop, which
 * empties the pipe and emits Arrived once a byte. Pipe, saved actions and installed flags are
 * globals, because a handler is given no object to work on.
 */
#include "shell/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <utility>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe the handler writes to: its read end, then its write end.
int g_signalPipe[2] = {-1, -1};
struct sigaction g_previous[3] = {};
bool g_installed[3] = {};

extern "C" void NoteQuitSignal(int signal) {
  // write may set errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char number = static_cast<char>(signal);
  // A full pipe holds enough signals already.
  [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[1], &number, 1);
  errno = saved;
}

}  // namespace

CQuitSignals::CQuitSignals() {
  if (::pipe2(g_signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;  // the signals end the program as before
  m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &CQuitSignals::TakeSignals);
  for (int i = 0; i < 3; ++i) {
    struct sigaction current {};
    if (::sigaction(kQuitSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction noting {};
    noting.sa_handler = NoteQuitSignal;
    noting.sa_flags = SA_RESTART;
    sigemptyset(&noting.sa_mask);
    g_installed[i] = ::sigaction(kQuitSignals[i], &noting, &g_previous[i]) == 0;
  }
}

CQuitSignals::~CQuitSignals() {
  for (int i = 0; i < 3; ++i) {
    // The old actions return before the pipe closes, so that no handler writes to a closed
    // descriptor.
    if (std::exchange(g_installed[i], false)) ::sigaction(kQuitSignals[i], &g_previous[i], nullptr);
  }
  delete m_notifier;
  for (int& end : g_signalPipe) {
    if (end >= 0) ::close(std::exchange(end, -1));
  }
}

void CQuitSignals::TakeSignals() {
  char numbers[16];
  ssize_t got = 0;
  // An interrupted read (EINTR) is tried again with nothing to emit; an empty pipe gives EAGAIN
  // and ends the loop.
  while ((got = ::read(g_signalPipe[0], numbers, sizeof numbers)) > 0 || (got < 0 && errno == EINTR)) {
    for (ssize_t i = 0; i < got; ++i) {
      const int signal = numbers[i];
      if (m_nReceived == 0) m_nReceived = signal;
      emit Arrived(signal);
    }
  }
}

void CQuitSignals::EndAsTheSignalWould() const {
  if (m_nReceived == 0) return;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(m_nReceived, &standard, nullptr);
  // While blocked, the raised signal would only stay pending and raise would return.
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, m_nReceived);
  ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(m_nReceived);
}

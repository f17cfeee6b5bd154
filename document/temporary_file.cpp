#include "document/temporary_file.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

// The temporary file that a signal must remove, or null. Lock-free, so that
// the handler may read it.
std::atomic<const char*> g_pPendingRemoval{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void RemoveTemporaryFileAndEnd(int signal) {
  if (const char* path = g_pPendingRemoval.load()) ::unlink(path);
  // Ends the program as the signal would have: with its default action,
  // which takes effect as soon as the handler returns.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);
}

// Holds the three signals back while the file's name and its registration
// change together, so that no signal falls between the two.
class CSignalsHeld {
 public:
  CSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &m_previous);
  }
  ~CSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
  CSignalsHeld(const CSignalsHeld&) = delete;
  CSignalsHeld& operator=(const CSignalsHeld&) = delete;

 private:
  sigset_t m_previous;
};

}  // namespace

CTemporaryFile::~CTemporaryFile() {
  if (m_fd >= 0) ::close(m_fd);
  {
    CSignalsHeld held;
    if (!m_strPath.empty()) ::unlink(m_strPath.c_str());
    g_pPendingRemoval.store(nullptr);
  }
  RestoreSignals();
}

std::error_code CTemporaryFile::Create(const std::string& target) {
  const std::filesystem::path file(target);
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  std::string name = ".";
  name += file.filename().string();
  name += ".quip-XXXXXX";
  std::string path = (folder / name).string();
  RemoveOnSignals();
  CSignalsHeld held;
  m_fd = ::mkstemp(path.data());
  if (m_fd < 0) return std::error_code(errno, std::generic_category());
  m_strPath = std::move(path);
  g_pPendingRemoval.store(m_strPath.c_str());
  return {};
}

std::error_code CTemporaryFile::Close() {
  const int fd = m_fd;
  m_fd = -1;
  return ::close(fd) == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

std::error_code CTemporaryFile::Replace(const std::string& target) {
  CSignalsHeld held;
  if (::rename(m_strPath.c_str(), target.c_str()) != 0) return std::error_code(errno, std::generic_category());
  g_pPendingRemoval.store(nullptr);
  m_strPath.clear();
  return {};
}

void CTemporaryFile::RemoveOnSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction current {};
    if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction removing {};
    removing.sa_handler = RemoveTemporaryFileAndEnd;
    sigemptyset(&removing.sa_mask);
    m_bInstalled[i] = ::sigaction(kSignals[i], &removing, &m_saved[i]) == 0;
  }
}

void CTemporaryFile::RestoreSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (m_bInstalled[i]) ::sigaction(kSignals[i], &m_saved[i], nullptr);
    m_bInstalled[i] = false;
  }
}

#include "document/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "engine/file_descriptor.h"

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

constexpr std::string_view kNameEnding = ".quip-tmp-XXXXXX";
constexpr std::size_t kRandomLetters = 6;  // the X's, as mkstemp fills them
// A writer that has not touched its file for this long is taken for dead,
// unless it still holds the file locked.
constexpr std::time_t kLeftOverAfterSeconds = 60;

long NameLimit(const std::filesystem::path& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? limit : NAME_MAX;
}

bool IsAsciiLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether `name` is `pattern` with its X's filled in as mkstemp fills them.
bool FillsPattern(std::string_view name, std::string_view pattern) {
  const std::size_t fixed = pattern.size() - kRandomLetters;
  return name.size() == pattern.size() && name.substr(0, fixed) == pattern.substr(0, fixed) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(fixed), name.end(), IsAsciiLetterOrDigit);
}

// Removes the file `name` in `folder` if it is a temporary file that a
// writer left behind: the user's own, with no other link, unchanged for a
// while and locked by no one. Checked on the open file, so that what is
// removed is what was looked at.
void RemoveIfLeftOver(int folder, const char* name) {
  CDescriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) return;
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1) return;
  if (std::time(nullptr) - info.st_mtime < kLeftOverAfterSeconds) return;
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return;
  struct stat named {};
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == info.st_dev &&
      named.st_ino == info.st_ino) {
    ::unlinkat(folder, name, 0);
  }
}

// Best effort: a folder that cannot be listed keeps what it holds.
void RemoveLeftOvers(const std::filesystem::path& folder, const std::string& pattern) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (FillsPattern(entry->d_name, pattern)) RemoveIfLeftOver(::dirfd(listing), entry->d_name);
  }
  ::closedir(listing);
}

}  // namespace

CTemporaryFile::~CTemporaryFile() { Remove(); }

std::string CTemporaryFile::NameFor(const std::string& targetName, long limit) {
  const std::size_t fixed = 1 + kNameEnding.size();
  const std::size_t room = limit > 0 && static_cast<std::size_t>(limit) > fixed ? static_cast<std::size_t>(limit) - fixed : 0;
  std::size_t kept = std::min(targetName.size(), room);
  // Cut before a whole character: back over the continuation bytes (10xxxxxx)
  // of the one that would be cut, to its first byte.
  if (kept < targetName.size()) {
    while (kept > 0 && (static_cast<unsigned char>(targetName[kept]) & 0xC0) == 0x80) --kept;
  }
  return "." + targetName.substr(0, kept) + std::string(kNameEnding);
}

CStatus CTemporaryFile::Create(const std::string& target) {
  const std::filesystem::path file(target);
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const std::string name = NameFor(file.filename().string(), NameLimit(folder));
  RemoveLeftOvers(folder, name);
  std::string path = (folder / name).string();
  RemoveOnSignals();
  CSignalsHeld held;
  m_fd = ::mkstemp(path.data());
  if (m_fd < 0) return CStatus::WriteFailed(target, errno);
  m_strPath = std::move(path);
  m_strTarget = target;
  g_pPendingRemoval.store(m_strPath.c_str());
  // Without a lock (a file system that has none) the file is told from a
  // leftover by its age alone.
  m_lockFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
  if (m_lockFd >= 0) ::flock(m_lockFd, LOCK_EX | LOCK_NB);
  return {};
}

CStatus CTemporaryFile::Close() {
  const int fd = m_fd;
  m_fd = -1;
  return ::close(fd) == 0 ? CStatus() : CStatus::WriteFailed(m_strTarget, errno);
}

CStatus CTemporaryFile::Replace(const std::string& target) {
  {
    CSignalsHeld held;
    if (::rename(m_strPath.c_str(), target.c_str()) != 0) return CStatus::WriteFailed(target, errno);
    g_pPendingRemoval.store(nullptr);
    m_strPath.clear();
  }
  Remove();
  return {};
}

void CTemporaryFile::Remove() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  {
    CSignalsHeld held;
    if (!m_strPath.empty()) ::unlink(m_strPath.c_str());
    m_strPath.clear();
    g_pPendingRemoval.store(nullptr);
  }
  if (m_lockFd >= 0) ::close(m_lockFd);
  m_lockFd = -1;
  RestoreSignals();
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

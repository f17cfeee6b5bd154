#ifndef QUIPSTER_ENGINE_FILE_DESCRIPTOR_H_
#define QUIPSTER_ENGINE_FILE_DESCRIPTOR_H_

#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/status.h"

// Reads from `fd` to its end, appending to `bytes`; kReadFailed, naming no
// path, when a read fails.
inline CStatus ReadToEnd(int fd, std::string& bytes) {
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return CStatus::ReadFailed({}, errno);
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

// A file descriptor, closed when it goes out of scope unless closed before.
class CDescriptor {
 public:
  explicit CDescriptor(int fd) : m_fd(fd) {}
  ~CDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;

  int Get() const { return m_fd; }
  // Closes now, reporting what close reports: a late write error on some
  // file systems, so kWriteFailed, naming no path.
  CStatus Close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? CStatus() : CStatus::WriteFailed({}, errno);
  }

 private:
  int m_fd;
};

#endif  // QUIPSTER_ENGINE_FILE_DESCRIPTOR_H_

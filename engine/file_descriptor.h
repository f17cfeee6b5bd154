#ifndef QUIPSTER_ENGINE_FILE_DESCRIPTOR_H_
#define QUIPSTER_ENGINE_FILE_DESCRIPTOR_H_

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

// The reason the last system call failed.
inline std::error_code LastSystemError() { return std::error_code(errno, std::generic_category()); }

// Reads from `fd` to its end, appending to `bytes`.
inline std::error_code ReadToEnd(int fd, std::string& bytes) {
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastSystemError();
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
  // Closes now, reporting what close reports (a late write error on some
  // file systems).
  std::error_code Close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? std::error_code() : LastSystemError();
  }

 private:
  int m_fd;
};

#endif  // QUIPSTER_ENGINE_FILE_DESCRIPTOR_H_

#include "document/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

// Closes a descriptor when it goes out of scope, unless released.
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
    return ::close(fd) == 0 ? std::error_code() : LastError();
  }

 private:
  int m_fd;
};

std::error_code WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return {};
}

// The file a path names, through any symbolic links, when it exists.
std::string ResolveLinks(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::realpath(path.c_str(), resolved)) {
    return resolved;
  }
  return path;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::error_code WriteDirectly(const std::string& path, std::string_view bytes) {
  CDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (file.Get() < 0) return LastError();
  if (const std::error_code error = WriteAllTo(file.Get(), bytes)) return error;
  return file.Close();
}

// Writes beside the target, flushes, then renames over it: the rename is
// the only step that touches the target, and it is atomic.
std::error_code ReplaceFile(const std::string& target, const struct stat* old, std::string_view bytes) {
  const std::string name = target.substr(target.rfind('/') + 1);
  std::string temporary = DirectoryOf(target) + "/." + name + ".quip-XXXXXX";
  CDescriptor file(::mkstemp(temporary.data()));
  if (file.Get() < 0) return LastError();

  std::error_code error = WriteAllTo(file.Get(), bytes);
  if (!error && ::fchmod(file.Get(), old != nullptr ? (old->st_mode & 07777) : NewFileMode()) != 0) {
    error = LastError();
  }
  if (!error && old != nullptr && (old->st_uid != ::getuid() || old->st_gid != ::getgid())) {
    if (::fchown(file.Get(), old->st_uid, old->st_gid) != 0) {
      // Only the superuser may give a file away; the new file stays ours.
    }
  }
  if (!error && ::fsync(file.Get()) != 0) error = LastError();
  if (const std::error_code closed = file.Close(); !error) error = closed;
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = LastError();
  if (error) {
    ::unlink(temporary.c_str());
    return error;
  }
  // Make the rename itself durable; failing that loses nothing written.
  CDescriptor directory(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() >= 0) ::fsync(directory.Get());
  return {};
}

// A named pipe is opened as `cat` opens it: waiting for its writer, whose
// text is then read to its end (opened without waiting, it would read as
// empty). A device is opened without waiting, as its open may wait for
// something that never comes; its reads wait as usual.
int OpenForReading(const std::string& path) {
  struct stat info {};
  const bool device = ::stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode));
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (device ? O_NONBLOCK : 0));
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

CReadableFile::~CReadableFile() {
  if (m_fd >= 0) ::close(m_fd);
}

std::error_code CReadableFile::Open(const std::string& path) {
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  const int fd = OpenForReading(path);
  if (fd < 0) return LastError();
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const std::error_code error = LastError();
    ::close(fd);
    return error;
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return std::make_error_code(std::errc::is_a_directory);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
  m_bRegular = S_ISREG(info.st_mode);
  m_nLength = m_bRegular ? static_cast<std::uint64_t>(info.st_size) : 0;
  return {};
}

std::error_code CReadableFile::OpenStandardInput() {
  const int fd = ::dup(STDIN_FILENO);
  if (fd < 0) return LastError();
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
  m_bRegular = regular;
  m_nLength = regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  return {};
}

std::error_code CReadableFile::Read(std::string& bytes, std::size_t count) {
  bytes.assign(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t read = ::read(m_fd, bytes.data() + got, count - got);
    if (read == 0) break;
    if (read < 0) {
      if (errno == EINTR) continue;
      const std::error_code error = LastError();
      bytes.resize(got);
      return error;
    }
    got += static_cast<std::size_t>(read);
  }
  bytes.resize(got);
  return {};
}

std::error_code CReadableFile::ReadAll(std::string& bytes) {
  bytes.clear();
  if (m_bRegular) bytes.reserve(static_cast<std::size_t>(m_nLength));
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

std::error_code WriteFileSafely(const std::string& path, std::string_view bytes) {
  const std::string target = ResolveLinks(path);
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) return LastError();
    return ReplaceFile(target, nullptr, bytes);
  }
  if (S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(info.st_mode)) return WriteDirectly(target, bytes);
  // Replacing goes through the directory; a file the user may not write to
  // stays as it is all the same.
  if (::access(target.c_str(), W_OK) != 0) return LastError();
  return ReplaceFile(target, &info, bytes);
}

std::error_code WriteToStandardOutput(std::string_view bytes) { return WriteAllTo(STDOUT_FILENO, bytes); }

#include "document/file_access.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "document/temporary_file.h"
#include "engine/file_descriptor.h"

namespace {

std::error_code LastError() { return LastSystemError(); }


// Backs a large buffer with huge pages where the kernel does so on request:
// filling 64 MiB otherwise takes 16,384 page faults, which cost more than
// the copy into it. Only the pages wholly inside the buffer are offered.
void OfferHugePages(std::string& bytes, std::size_t count) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (count < 4 * kHugePage) return;
  bytes.reserve(count);
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + count) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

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

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows `path` through symbolic links as opening it for writing would
// (as a shell's ">" does), to the file that is to be written: the file a
// link chain ends at, or the name at which a dangling chain's last link
// points, where a new file is to be created. `nameKnown` is false when
// the kernel can follow the link but its target has no name to write
// beside (a link in /proc to a deleted file): that file can only be
// written in place.
std::error_code FollowLinks(const std::string& path, std::string& target, bool& nameKnown) {
  target = path;
  nameKnown = true;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? std::error_code() : LastError();
  if (!S_ISLNK(info.st_mode)) return {};
  if (::stat(path.c_str(), &info) == 0) {
    // The link leads somewhere: to the file's own name, where there is one.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
      target = resolved;
    } else {
      nameKnown = false;
    }
    return {};
  }
  if (errno != ENOENT) return LastError();  // a loop, a folder that may not be searched, ...
  // A dangling chain: walk it to the name its last link points at.
  for (int hops = 0; hops < 40; ++hops) {
    char link[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
    if (length < 0) return LastError();
    if (static_cast<std::size_t>(length) == sizeof link) return std::make_error_code(std::errc::filename_too_long);
    const std::string next(link, static_cast<std::size_t>(length));
    target = next.starts_with('/') ? next : DirectoryOf(target) + "/" + next;
    if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? std::error_code() : LastError();
    if (!S_ISLNK(info.st_mode)) return {};
  }
  return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes over the file itself, which keeps its links, owner and mode (a new
// file is created). The room for the text is claimed first where the file
// system allows, so that a full disk refuses before the old text is touched;
// after that only the write itself can fail. Not atomic: a failing write
// leaves the file partly rewritten (a file created here is removed).
std::error_code WriteInPlace(const std::string& target, std::string_view bytes) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  const bool created = fd < 0 && errno == ENOENT &&
                       (fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) >= 0;
  if (fd < 0) return LastError();
  CDescriptor file(fd);

  std::error_code error;
  if (!bytes.empty() && ::fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    error = LastError();
  }
  if (!error) error = WriteAllTo(file.Get(), bytes);
  if (!error && ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0) error = LastError();
  if (!error && ::fsync(file.Get()) != 0) error = LastError();
  if (const std::error_code closed = file.Close(); !error) error = closed;
  if (error && created) ::unlink(target.c_str());
  return error;
}

// Gives the new file the old one's owner, group and mode. The owner first:
// changing it clears the set-user-ID and set-group-ID bits. Those bits are
// kept only where the owner (or group) is the old one: whoever could not
// give the file away must not get a set-user-ID file of their own.
std::error_code CopyOwnerAndMode(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return LastError();
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Only the superuser may give a file away; the new file stays ours.
    }
    if (::fstat(fd, &now) != 0) return LastError();
  }
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid) mode &= static_cast<mode_t>(~S_ISUID);
  if (now.st_gid != old.st_gid) mode &= static_cast<mode_t>(~S_ISGID);
  return ::fchmod(fd, mode) == 0 ? std::error_code() : LastError();
}

// A named pipe is opened as `cat` opens it: waiting for its writer, whose
// text is then read to its end (opened without waiting, it would read as
// empty), unless `withoutWaiting`. A device is opened without waiting, as its
// open may wait for something that never comes; its reads wait as usual.
int OpenForReading(const std::string& path, bool withoutWaiting) {
  struct stat info {};
  const bool device = ::stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode));
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (device || withoutWaiting ? O_NONBLOCK : 0));
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

CReadableFile::~CReadableFile() {
  if (m_fd >= 0) ::close(m_fd);
}

std::error_code CReadableFile::Open(const std::string& path, PipeOpening pipes) {
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  const bool withoutWaiting = pipes == PipeOpening::kWithoutWaiting;
  const int fd = OpenForReading(path, withoutWaiting);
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
  const bool nonBlockingPipe = withoutWaiting && S_ISFIFO(info.st_mode);
  if (!nonBlockingPipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
  m_bNonBlockingPipe = nonBlockingPipe;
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
  m_bNonBlockingPipe = false;
  m_bRegular = regular;
  m_nLength = regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  return {};
}

std::error_code CReadableFile::Read(std::string& bytes, std::size_t count) {
  bytes.clear();
  OfferHugePages(bytes, count);
  bytes.resize(count);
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
  if (m_bRegular) {
    // Straight into the text, without a copy through a buffer; then on from
    // its end, should the file have grown.
    if (const std::error_code error = Read(bytes, static_cast<std::size_t>(m_nLength))) return error;
    if (bytes.size() < m_nLength) return {};
  }
  return ReadToEnd(m_fd, bytes);
}

CSafeFileWriter::~CSafeFileWriter() {
  if (m_fd >= 0) ::close(m_fd);
}

std::error_code CSafeFileWriter::Open(const std::string& path) {
  bool nameKnown = true;
  if (const std::error_code error = FollowLinks(path, m_strTarget, nameKnown)) return error;
  if (::stat(m_strTarget.c_str(), &m_old) != 0) {
    if (errno != ENOENT) return LastError();
    m_bNew = true;
    return CreateTemporary();
  }
  if (S_ISDIR(m_old.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(m_old.st_mode)) {
    m_fd = ::open(m_strTarget.c_str(), O_WRONLY | O_CLOEXEC);
    if (m_fd < 0) return LastError();
    m_kind = Kind::kDirect;
    return {};
  }
  // Replacing goes through the directory; a file the user may not write to
  // stays as it is all the same.
  if (::access(m_strTarget.c_str(), W_OK) != 0) return LastError();
  // A rename would cut the other names of the file off from the new text.
  if (!nameKnown || m_old.st_nlink > 1) {
    m_kind = Kind::kInPlace;
    return {};
  }
  return CreateTemporary();
}

// A folder that cannot take the temporary file (one the user may not
// write, a name too long for it) gets the target written in place instead;
// a full disk does not, as that would only spoil the old file.
std::error_code CSafeFileWriter::CreateTemporary() {
  if (std::error_code error = m_temporary.Create(m_strTarget)) {
    if (error.value() == ENOSPC || error.value() == EDQUOT) return error;
    m_kind = Kind::kInPlace;
    return {};
  }
  m_kind = Kind::kReplace;
  return {};
}

std::error_code CSafeFileWriter::Write(std::string_view bytes) {
  switch (m_kind) {
    case Kind::kReplace: return WriteAllTo(m_temporary.Descriptor(), bytes);
    case Kind::kDirect: return WriteAllTo(m_fd, bytes);
    default: return std::make_error_code(std::errc::bad_file_descriptor);
  }
}

// Writes beside the target, flushes, then renames over it: the rename is
// the only step that touches the target, and it is atomic.
std::error_code CSafeFileWriter::Commit() {
  if (m_kind == Kind::kDirect) {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? std::error_code() : LastError();
  }
  if (m_kind != Kind::kReplace) return std::make_error_code(std::errc::bad_file_descriptor);
  const int fd = m_temporary.Descriptor();
  std::error_code error = !m_bNew ? CopyOwnerAndMode(fd, m_old)
                                  : (::fchmod(fd, NewFileMode()) == 0 ? std::error_code() : LastError());
  if (!error && ::fsync(fd) != 0) error = LastError();
  if (const std::error_code closed = m_temporary.Close(); !error) error = closed;
  if (!error) error = m_temporary.Replace(m_strTarget);
  if (error) return error;
  // Make the rename itself durable; failing that loses nothing written.
  CDescriptor directory(::open(DirectoryOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() >= 0) ::fsync(directory.Get());
  return {};
}

std::error_code WriteFileSafely(const std::string& path, std::string_view bytes) {
  CSafeFileWriter writer;
  if (const std::error_code error = writer.Open(path)) return error;
  if (writer.InPlace()) return WriteInPlace(writer.Target(), bytes);
  if (const std::error_code error = writer.Write(bytes)) return error;
  return writer.Commit();
}

std::error_code WriteToStandardOutput(std::string_view bytes) { return WriteAllTo(STDOUT_FILENO, bytes); }

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  if (first.empty() || second.empty() || ::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

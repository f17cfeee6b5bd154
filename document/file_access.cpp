#include "document/file_access.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "document/growing_buffer.h"
#include "document/temporary_file.h"
#include "engine/file_descriptor.h"

namespace {

// A step of writing that failed for the reason of the system call just
// made. The steps name no file; the calls of the header do.
CStatus WriteError() { return CStatus::WriteFailed({}, errno); }
CStatus WriteError(int error) { return CStatus::WriteFailed({}, error); }

// Backs a large string with huge pages where the kernel does so on request.
void OfferHugePages(std::string& bytes, std::size_t count) {
  bytes.reserve(count);
  ::OfferHugePages(bytes.data(), count);
}

// Writes all of `bytes` to `fd`, adding to `written` what went.
CStatus WriteAllTo(int fd, std::string_view bytes, std::size_t& written) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return WriteError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    written += static_cast<std::size_t>(wrote);
  }
  return {};
}

CStatus WriteAllTo(int fd, std::string_view bytes) {
  std::size_t written = 0;
  return WriteAllTo(fd, bytes, written);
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
CStatus FollowLinks(const std::string& path, std::string& target, bool& nameKnown) {
  target = path;
  nameKnown = true;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? CStatus() : WriteError();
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
  if (errno != ENOENT) return WriteError();  // a loop, a folder that may not be searched, ...
  // A dangling chain: walk it to the name its last link points at.
  for (int hops = 0; hops < 40; ++hops) {
    char link[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
    if (length < 0) return WriteError();
    if (static_cast<std::size_t>(length) == sizeof link) return WriteError(ENAMETOOLONG);
    const std::string next(link, static_cast<std::size_t>(length));
    target = next.starts_with('/') ? next : DirectoryOf(target) + "/" + next;
    if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? CStatus() : WriteError();
    if (!S_ISLNK(info.st_mode)) return {};
  }
  return WriteError(ELOOP);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Claims the room for `length` bytes where the file system allows, so that
// a full disk refuses before the old text is touched.
CStatus ClaimRoom(int fd, std::size_t length) {
  if (length == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) return {};
  return errno == EOPNOTSUPP || errno == ENOSYS ? CStatus() : WriteError();
}

// Writes over the file itself, which keeps its links, owner and mode (a new
// file is created). After the room is claimed only the write itself can
// fail. Not atomic: a failure from the first byte written (or the old text
// cut) on leaves the file partly rewritten, and is told so (a file created
// here is removed instead). The statuses name `path`, the name the file was
// asked for by.
CStatus WriteInPlace(const std::string& path, const std::string& target, std::string_view bytes) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  const bool created = fd < 0 && errno == ENOENT &&
                       (fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) >= 0;
  if (fd < 0) return CStatus::WriteFailed(path, errno);
  CDescriptor file(fd);

  std::size_t written = 0;
  bool cut = false;
  CStatus status = ClaimRoom(file.Get(), bytes.size());
  if (status.ok()) status = WriteAllTo(file.Get(), bytes, written);
  if (status.ok()) {
    cut = ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) == 0;
    if (!cut) status = WriteError();
  }
  if (status.ok() && ::fsync(file.Get()) != 0) status = WriteError();
  if (CStatus closed = file.Close(); status.ok()) status = std::move(closed);
  if (status.ok()) return {};
  if (created) {
    ::unlink(target.c_str());
    return CStatus::WriteFailed(path, status.error());
  }
  return written > 0 || cut ? CStatus::PartlyWritten(path, status.error()) : std::move(status).WithPath(path);
}

// Gives the new file the old one's owner and group. Only the superuser may
// give a file away, and a group is given only to its members: false where
// the new file would stay ours, as the old mode's bits would then go to
// our own group and take the old owner's away.
bool GiveOwner(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// Gives the new file the old one's mode, after its owner (changing that
// clears the set-user-ID and set-group-ID bits) and its text (writing clears
// them too). Those bits are kept only where the owner (or group) is the old
// one: whoever could not give the file away must not get a set-user-ID file
// of their own.
CStatus GiveMode(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return WriteError();
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid) mode &= static_cast<mode_t>(~S_ISUID);
  if (now.st_gid != old.st_gid) mode &= static_cast<mode_t>(~S_ISGID);
  return ::fchmod(fd, mode) == 0 ? CStatus() : WriteError();
}

// The access control list beyond the mode. Where a file has one, the mode's
// group bits are its mask, which bounds what its named users and groups
// get: copied without the list, they would go to the owning group instead.
constexpr const char* kAccessListAttribute = "system.posix_acl_access";
// The labels that security modules decide access by. A file that cannot be
// given one keeps the label of a new file in its folder.
constexpr const char* kSecurityLabelAttributes[] = {"security.selinux", "security.SMACK64"};

bool IsNoAttribute(int error) { return error == ENODATA || error == ENOTSUP; }

// The extended attribute `name` of the file at `path` into `value`: nothing
// where the file has none or its file system keeps none; false where that
// cannot be told.
bool ReadAttribute(const std::string& path, const char* name, std::optional<std::string>& value) {
  value.reset();
  for (;;) {
    const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return IsNoAttribute(errno);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::getxattr(path.c_str(), name, bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      value = std::move(bytes);
      return true;
    }
    if (errno != ERANGE) return IsNoAttribute(errno);  // else it grew meanwhile
  }
}

// Gives the file open as `fd` the access control list of the file at
// `path`, or none where that has none (a folder's default list gives a new
// file one). False where that cannot be done or the old list not be read.
bool CopyAccessList(const std::string& path, int fd) {
  std::optional<std::string> list;
  if (!ReadAttribute(path, kAccessListAttribute, list)) return false;
  if (list) return ::fsetxattr(fd, kAccessListAttribute, list->data(), list->size(), 0) == 0;
  return ::fremovexattr(fd, kAccessListAttribute) == 0 || IsNoAttribute(errno);
}

// Best effort: the system may keep the user from setting a label.
void CopySecurityLabels(const std::string& path, int fd) {
  for (const char* name : kSecurityLabelAttributes) {
    std::optional<std::string> label;
    if (!ReadAttribute(path, name, label) || !label) continue;
    if (::fsetxattr(fd, name, label->data(), label->size(), 0) != 0) {
      // The folder's label stays.
    }
  }
}

// Whether the regular file open as `fd`, `length` bytes long when it was
// opened, was cut short while `got` bytes were read from `start` on, by its
// length asked again: shorter than it was, or changed and then shorter than
// what was read, or changed after a read that came to its end early. A
// length that stays the same is the file system's own (/sys reads end
// before it, /proc files are of length 0 and read on past it).
bool CutShortWhileRead(int fd, std::uint64_t length, std::uint64_t start, std::uint64_t got, bool endedEarly) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return true;
  const auto lengthNow = static_cast<std::uint64_t>(now.st_size);
  return lengthNow < length || (lengthNow != length && (endedEarly || lengthNow < start + got));
}

// Lets a pipe's writer put a megabyte in before it must wait for the reader,
// rather than the usual 64 KiB, so that the two wait for each other (and
// wake each other) a sixteenth as often. Not for a user who holds many pipe
// pages already (the kernel refuses), nor for anything but a pipe.
void WidenPipe(int fd) {
  constexpr int kWidePipe = 1 << 20;
  const int size = ::fcntl(fd, F_GETPIPE_SZ);
  if (size > 0 && size < kWidePipe) ::fcntl(fd, F_SETPIPE_SZ, kWidePipe);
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

CStatus CReadableFile::Open(const std::string& path, PipeOpening pipes) {
  if (path.empty()) return CStatus::CannotOpen(path, ENOENT);
  const bool withoutWaiting = pipes == PipeOpening::kWithoutWaiting;
  const int fd = OpenForReading(path, withoutWaiting);
  if (fd < 0) return CStatus::CannotOpen(path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return CStatus::CannotOpen(path, error);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return CStatus::CannotOpen(path, EISDIR);
  }
  const bool nonBlockingPipe = withoutWaiting && S_ISFIFO(info.st_mode);
  if (!nonBlockingPipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (m_fd >= 0) ::close(m_fd);
  m_strPath = path;
  m_fd = fd;
  m_bNonBlockingPipe = nonBlockingPipe;
  m_bRegular = S_ISREG(info.st_mode);
  m_nLength = m_bRegular ? static_cast<std::uint64_t>(info.st_size) : 0;
  return {};
}

CStatus CReadableFile::OpenStandardInput() {
  const int fd = ::dup(STDIN_FILENO);
  if (fd < 0) return CStatus::CannotOpen({}, errno);
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (m_fd >= 0) ::close(m_fd);
  m_strPath.clear();
  m_fd = fd;
  m_bNonBlockingPipe = false;
  m_bRegular = regular;
  m_nLength = regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  return {};
}

CStatus CReadableFile::Read(std::string& bytes, std::size_t count) {
  bytes.clear();
  if (m_bRegular) OfferHugePages(bytes, count);
  std::size_t got = 0;
  while (got < count) {
    // A regular file is asked for its length, which gets room at once; a
    // device, asked for as much as a reader takes, gets it as its bytes come.
    constexpr std::size_t kFirstRoom = 64 * 1024;
    if (got == bytes.size()) bytes.resize(m_bRegular ? count : std::min(count, got + std::max(got, kFirstRoom)));
    const ssize_t read = ::read(m_fd, bytes.data() + got, bytes.size() - got);
    if (read == 0) break;
    if (read < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      bytes.resize(got);
      return CStatus::ReadFailed(m_strPath, error);
    }
    got += static_cast<std::size_t>(read);
  }
  bytes.resize(got);
  return {};
}

CStatus CReadableFile::ReadAll(std::string& bytes) {
  bytes.clear();
  if (!m_bRegular) {
    // Whole first, then copied once, rather than copied each time a string
    // outgrows its memory.
    CGrowingBuffer buffer;
    CStatus read = ReadAll(buffer);
    buffer.MoveTo(bytes);
    return read;
  }
  const std::uint64_t start = Position();
  const std::uint64_t expected = m_nLength > start ? m_nLength - start : 0;
  // Straight into the text, without a copy through a buffer; then on from
  // its end, should the file have grown.
  if (CStatus read = Read(bytes, static_cast<std::size_t>(expected)); !read.ok()) return read;
  const bool endedEarly = bytes.size() < expected;
  if (CStatus read = ReadRest(bytes); !read.ok()) return read;
  if (CutShortWhileRead(m_fd, m_nLength, start, bytes.size(), endedEarly)) return CStatus::Shortened(m_strPath);
  return {};
}

CStatus CReadableFile::ReadAll(CGrowingBuffer& bytes) {
  bytes.Clear();
  const std::uint64_t start = m_bRegular ? Position() : 0;
  const std::uint64_t expected = m_nLength > start ? m_nLength - start : 0;
  WidenPipe(m_fd);
  // Up to a huge page at a time (a widened pipe holds half of one); a
  // regular file whole, then on from its end, should it have grown.
  constexpr std::size_t kReadPiece = std::size_t{2} << 20;
  std::size_t wanted = std::max(kReadPiece, static_cast<std::size_t>(expected));
  for (;;) {
    const std::span<char> room = bytes.Room(wanted);
    const ssize_t got = ::read(m_fd, room.data(), room.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return CStatus::ReadFailed(m_strPath, errno);
    }
    bytes.Extend(static_cast<std::size_t>(got));
    wanted = kReadPiece;
  }
  const bool endedEarly = bytes.Size() < expected;
  if (m_bRegular && CutShortWhileRead(m_fd, m_nLength, start, bytes.Size(), endedEarly)) {
    return CStatus::Shortened(m_strPath);
  }
  return {};
}

CStatus CReadableFile::ReadRest(std::string& bytes) { return ReadToEnd(m_fd, bytes).WithPath(m_strPath); }

// From where the file stands: standard input may have been read from.
std::uint64_t CReadableFile::Position() const {
  const off_t offset = ::lseek(m_fd, 0, SEEK_CUR);
  return offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
}

CSafeFileWriter::~CSafeFileWriter() {
  if (m_fd >= 0) ::close(m_fd);
}

CStatus CSafeFileWriter::Open(const std::string& path) {
  m_strPath = path;
  return Named(FindTarget());
}

CStatus CSafeFileWriter::Named(CStatus status) const { return std::move(status).WithPath(m_strPath); }

CStatus CSafeFileWriter::FindTarget() {
  bool nameKnown = true;
  if (CStatus followed = FollowLinks(m_strPath, m_strTarget, nameKnown); !followed.ok()) return followed;
  if (::stat(m_strTarget.c_str(), &m_old) != 0) {
    if (errno != ENOENT) return WriteError();
    m_bNew = true;
    return CreateTemporary();
  }
  if (S_ISDIR(m_old.st_mode)) return WriteError(EISDIR);
  if (!S_ISREG(m_old.st_mode)) {
    m_fd = ::open(m_strTarget.c_str(), O_WRONLY | O_CLOEXEC);
    if (m_fd < 0) return WriteError();
    m_kind = Kind::kDirect;
    return {};
  }
  // Replacing goes through the directory; a file the user may not write to
  // stays as it is all the same.
  if (::access(m_strTarget.c_str(), W_OK) != 0) return WriteError();
  // A rename would cut the other names of the file off from the new text.
  if (!nameKnown || m_old.st_nlink > 1) {
    m_kind = Kind::kInPlace;
    return {};
  }
  return CreateTemporary();
}

// A folder that cannot take the temporary file (one the user may not
// write) gets the target written in place instead; a full disk does not, as
// that would only spoil the old file. So does a file whose access the new
// one cannot be given: a replacement must give no one more than they had.
CStatus CSafeFileWriter::CreateTemporary() {
  if (CStatus created = m_temporary.Create(m_strTarget); !created.ok()) {
    if (created.error() == ENOSPC || created.error() == EDQUOT) return created;
    m_kind = Kind::kInPlace;
    return {};
  }
  if (!m_bNew && !GiveOldAccess()) {
    m_temporary.Remove();
    m_kind = Kind::kInPlace;
    return {};
  }
  m_kind = Kind::kReplace;
  return {};
}

// The old file's owner, label and access control list, for the temporary
// file before it takes the text. Its mode stays the user's alone until
// Commit: with a list, the mode's group bits are the list's mask, which
// holds the named users and groups off meanwhile.
bool CSafeFileWriter::GiveOldAccess() {
  const int fd = m_temporary.Descriptor();
  if (!GiveOwner(fd, m_old)) return false;
  CopySecurityLabels(m_strTarget, fd);
  return CopyAccessList(m_strTarget, fd) && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
}

CStatus CSafeFileWriter::Write(std::string_view bytes) {
  switch (m_kind) {
    case Kind::kReplace: return Named(WriteAllTo(m_temporary.Descriptor(), bytes));
    case Kind::kDirect: return Named(WriteAllTo(m_fd, bytes));
    default: return Named(WriteError(EBADF));
  }
}

// Writes beside the target, flushes, then renames over it: the rename is
// the only step that touches the target, and it is atomic.
CStatus CSafeFileWriter::Commit() { return Named(PutInPlace()); }

CStatus CSafeFileWriter::PutInPlace() {
  if (m_kind == Kind::kDirect) {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? CStatus() : WriteError();
  }
  if (m_kind != Kind::kReplace) return WriteError(EBADF);
  const int fd = m_temporary.Descriptor();
  CStatus status = !m_bNew ? GiveMode(fd, m_old) : (::fchmod(fd, NewFileMode()) == 0 ? CStatus() : WriteError());
  if (status.ok() && ::fsync(fd) != 0) status = WriteError();
  if (CStatus closed = m_temporary.Close(); status.ok()) status = std::move(closed);
  if (status.ok()) status = m_temporary.Replace(m_strTarget);
  if (!status.ok()) return status;
  // Make the rename itself durable; failing that loses nothing written.
  CDescriptor directory(::open(DirectoryOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() >= 0) ::fsync(directory.Get());
  return {};
}

CStatus WriteFileSafely(const std::string& path, std::string_view bytes) {
  CSafeFileWriter writer;
  if (CStatus opened = writer.Open(path); !opened.ok()) return opened;
  if (writer.InPlace()) return WriteInPlace(path, writer.Target(), bytes);
  if (CStatus written = writer.Write(bytes); !written.ok()) return written;
  return writer.Commit();
}

CStatus WriteToStandardOutput(std::string_view bytes) { return WriteAllTo(STDOUT_FILENO, bytes); }

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  if (first.empty() || second.empty() || ::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

#include "engine/mode_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/file_descriptor.h"

namespace {

bool IsDevice(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode); }

}  // namespace

CStatus ReadModeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (path.empty()) return CStatus::CannotOpen(path, ENOENT);
  // A device is refused before it is opened: opening some has effects.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && IsDevice(info.st_mode)) {
    return CStatus::Device(path);
  }
  // Non-blocking, so that opening a FIFO without a writer does not wait.
  const CDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return CStatus::CannotOpen(path, errno);
  if (::fstat(file.Get(), &info) != 0) return CStatus::CannotOpen(path, errno);
  if (S_ISDIR(info.st_mode)) return CStatus::CannotOpen(path, EISDIR);
  if (IsDevice(info.st_mode)) return CStatus::Device(path);
  if (S_ISFIFO(info.st_mode)) {
    // With nobody writing, a read ends at once; with a writer that has not
    // written yet, it would wait.
    char first[4096];
    const ssize_t got = ::read(file.Get(), first, sizeof first);
    if (got == 0) return CStatus::NoWriter(path);
    if (got > 0) bytes.append(first, static_cast<std::size_t>(got));
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return CStatus::ReadFailed(path, errno);
  }
  ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  return ReadToEnd(file.Get(), bytes).WithPath(path);
}

#include "engine/mode_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/file_descriptor.h"

namespace {

class CModeSourceCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "mode source"; }
  std::string message(int code) const override {
    switch (static_cast<CModeSourceRefusal>(code)) {
      case CModeSourceRefusal::kDevice: return "not a file but a device";
      case CModeSourceRefusal::kFifoWithoutWriter: return "a FIFO that nobody writes to";
    }
    return "refused";
  }
};

std::error_code LastError() { return LastSystemError(); }

bool IsDevice(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode); }

}  // namespace

const std::error_category& ModeSourceCategory() {
  static const CModeSourceCategory category;
  return category;
}

std::error_code make_error_code(CModeSourceRefusal refusal) {
  return std::error_code(static_cast<int>(refusal), ModeSourceCategory());
}

CModeFileRead ReadModeFile(const std::string& path, std::string& bytes) {
  using Outcome = CModeFileRead::Outcome;
  bytes.clear();
  if (path.empty()) return {Outcome::kCannotOpen, std::make_error_code(std::errc::no_such_file_or_directory)};
  // A device is refused before it is opened: opening some has effects.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && IsDevice(info.st_mode)) {
    return {Outcome::kRefused, CModeSourceRefusal::kDevice};
  }
  // Non-blocking, so that opening a FIFO without a writer does not wait.
  const CDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return {Outcome::kCannotOpen, LastError()};
  if (::fstat(file.Get(), &info) != 0) return {Outcome::kCannotOpen, LastError()};
  if (S_ISDIR(info.st_mode)) return {Outcome::kCannotOpen, std::make_error_code(std::errc::is_a_directory)};
  if (IsDevice(info.st_mode)) return {Outcome::kRefused, CModeSourceRefusal::kDevice};
  if (S_ISFIFO(info.st_mode)) {
    // With nobody writing, a read ends at once; with a writer that has not
    // written yet, it would wait.
    char first[4096];
    const ssize_t got = ::read(file.Get(), first, sizeof first);
    if (got == 0) return {Outcome::kRefused, CModeSourceRefusal::kFifoWithoutWriter};
    if (got > 0) bytes.append(first, static_cast<std::size_t>(got));
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return {Outcome::kReadFailed, LastError()};
  }
  ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  if (const std::error_code error = ReadToEnd(file.Get(), bytes)) return {Outcome::kReadFailed, error};
  return {};
}

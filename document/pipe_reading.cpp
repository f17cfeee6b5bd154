#include "document/pipe_reading.h"

#include <linux/magic.h>
#include <poll.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A pipe a shell made (`<(...)`, `|`) rather than one named in a folder:
// nobody can come to write to it later.
bool IsUnnamedPipe(int fd) {
  struct statfs system {};
  return ::fstatfs(fd, &system) == 0 && system.f_type == PIPEFS_MAGIC;
}

// Waits up to a slice for text or the writer's end. A named pipe nobody
// has written to yet tells nothing (no hang-up before a writer has come);
// a system that tells one all the same is slept on, rather than asked
// again at once.
void WaitASlice(int fd, bool writerSeen) {
  pollfd wanted{fd, POLLIN, 0};
  const int ready = ::poll(&wanted, 1, kPipeWaitSliceMs);
  if (ready > 0 && !writerSeen && (wanted.revents & POLLIN) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPipeWaitSliceMs));
  }
}

}  // namespace

CStatus ReadPipeWithoutBlocking(int fd, const std::string& path, std::string& bytes, std::size_t limit,
                                const std::function<std::unique_ptr<CPipeWait>()>& startWaiting) {
  bytes.clear();
  // Nothing to read and no writer: ended, once a writer was there (or can
  // never come); else none has come yet.
  bool writerSeen = IsUnnamedPipe(fd);
  const Clock::time_point start = Clock::now();
  std::unique_ptr<CPipeWait> wait;
  char chunk[64 * 1024];
  while (bytes.size() < limit) {
    const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
    if (got > 0) {
      bytes.append(chunk, static_cast<std::size_t>(got));
      writerSeen = true;
      continue;
    }
    if (got == 0) {
      if (writerSeen) return {};
      if (Clock::now() - start >= std::chrono::milliseconds(kPipeWriterGraceMs)) return CStatus::NoWriter(path);
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      writerSeen = true;  // there, but slow
    } else {
      return CStatus::ReadFailed(path, errno);
    }
    WaitASlice(fd, writerSeen);
    if (!wait && startWaiting) wait = startWaiting();
    if (wait && !wait->KeepWaiting()) return CStatus::Cancelled(path);
  }
  return {};
}

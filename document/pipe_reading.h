#ifndef QUIPSTER_DOCUMENT_PIPE_READING_H_
#define QUIPSTER_DOCUMENT_PIPE_READING_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/status.h"

// Reading a named pipe or a pipe without ever blocking the program, for a
// viewer whose windows must go on working while the writer is slow, and
// which must not wait for ever for a writer that never comes.

// What goes on while a pipe's text is slow to come. Made the first time the
// reader has to wait, destroyed when the reading ends.
class CPipeWait {
 public:
  virtual ~CPipeWait() = default;
  // Called after each slice of waiting (at most kPipeWaitSliceMs): lets the
  // program work meanwhile. False once the reading is to be given up.
  virtual bool KeepWaiting() = 0;
};

inline constexpr int kPipeWaitSliceMs = 50;
// How long a named pipe may have no writer before it is refused: a writer
// that opens it only once a reader has (as a program that opens it without
// waiting must) still comes in time, while a pipe nobody writes to is told
// of at once.
inline constexpr int kPipeWriterGraceMs = 250;

// Reads the pipe `fd`, which must have been opened non-blocking
// (CReadableFile::PipeOpening::kWithoutWaiting), into `bytes` until its
// writer closes it, or until `limit` bytes are read. Where no text has come
// yet it waits for some in slices, handing each to the CPipeWait that
// `startWaiting` makes (it may make none). A pipe made by a shell (an
// unnamed one) whose writer has gone has simply ended; a named pipe whose
// writer has not come within kPipeWriterGraceMs has none. OK once the writer
// has closed it (its text is read, or `limit` bytes of it); else a status,
// naming `path`, of kind kNoWriter (nobody opened it for writing),
// kCancelled (the wait was given up) or kReadFailed.
CStatus ReadPipeWithoutBlocking(int fd, const std::string& path, std::string& bytes, std::size_t limit,
                                const std::function<std::unique_ptr<CPipeWait>()>& startWaiting);

#endif  // QUIPSTER_DOCUMENT_PIPE_READING_H_

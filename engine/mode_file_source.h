#ifndef QUIPSTER_ENGINE_MODE_FILE_SOURCE_H_
#define QUIPSTER_ENGINE_MODE_FILE_SOURCE_H_

#include <string>

#include "engine/status.h"

// Reads a mode file whole, bytes as they stand. A mode file must come to an
// end: a device (which may never end, as /dev/zero does not) and a FIFO that
// nobody writes to (which would wait forever) are refused, while a FIFO or
// pipe with a writer (`quip -m <(...)`) is read to its end. This takes the
// system's file calls: only a non-blocking open tells a FIFO without a
// writer from one whose writer is slow.

// Reads the file at `path` into `bytes`. A status of kind
// - kCannotOpen: the system's reason (EISDIR for a folder, ENOENT for an
//   empty path);
// - kDevice or kNoWriter: refused, `bytes` empty;
// - kReadFailed: opened, but reading failed part way.
CStatus ReadModeFile(const std::string& path, std::string& bytes);

#endif  // QUIPSTER_ENGINE_MODE_FILE_SOURCE_H_

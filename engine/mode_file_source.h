#ifndef QUIPSTER_ENGINE_MODE_FILE_SOURCE_H_
#define QUIPSTER_ENGINE_MODE_FILE_SOURCE_H_

#include <string>
#include <system_error>
#include <type_traits>

// Reads a mode file whole, bytes as they stand. A mode file must come to an
// end: a device (which may never end, as /dev/zero does not) and a FIFO that
// nobody writes to (which would wait forever) are refused, while a FIFO or
// pipe with a writer (`quip -m <(...)`) is read to its end. This takes the
// system's file calls: only a non-blocking open tells a FIFO without a
// writer from one whose writer is slow.

// Why a source was refused: codes of ModeSourceCategory().
enum class CModeSourceRefusal {
  kDevice = 1,          // a character or block device, or a socket
  kFifoWithoutWriter,   // a FIFO that nobody has open for writing
};
const std::error_category& ModeSourceCategory();
std::error_code make_error_code(CModeSourceRefusal refusal);

struct CModeFileRead {
  enum class Outcome {
    kRead,        // `bytes` holds the whole file
    kCannotOpen,  // `error` says why (the system's reason, EISDIR for a folder)
    kRefused,     // not a source to read: `error` is a CModeSourceRefusal
    kReadFailed,  // opened, but reading failed part way: `error` says why
  };
  Outcome outcome = Outcome::kRead;
  std::error_code error;
};

CModeFileRead ReadModeFile(const std::string& path, std::string& bytes);

namespace std {
template <>
struct is_error_code_enum<CModeSourceRefusal> : true_type {};
}  // namespace std

#endif  // QUIPSTER_ENGINE_MODE_FILE_SOURCE_H_

#ifndef QUIPSTER_ENGINE_STATUS_H_
#define QUIPSTER_ENGINE_STATUS_H_

#include <memory>
#include <string>
#include <string_view>

// How an operation went: OK, or what kind of failure it met, with what a
// message about it needs: the file, the line, the system's reason (an errno
// value). The operations below the programs return one and show nothing;
// each program words a failure in one place (document/messages.h for the
// viewer, cli/reasons.h for the filter).
//
// An OK status holds only a null pointer, so returning one costs nothing; a
// failure keeps its details on the heap. Copies are deep; a moved-from status
// is OK.
class [[nodiscard]] CStatus {
 public:
  enum class Kind {
    kOk,
    kCannotOpen,     // the file could not be opened: error() says why
    kDevice,         // a device (or a socket) where a file was wanted: it may never end
    kNoWriter,       // a named pipe that nobody has open for writing
    kReadFailed,     // opened, but reading failed: error() says why
    kTooLarge,       // longer than the reader takes
    kShortened,      // shorter than its length: cut short while it was read
    kBadUtf16,       // UTF-16 with a unit that is no character, at the byte offset detail() gives
    kBadLine,        // line() of a mode file cannot be parsed; detail() shows it
    kBadLineInUnknownEncoding,  // the same, in a file that is neither UTF-8 nor CP932
    kCancelled,      // the user gave up waiting
    kWriteFailed,    // could not be written: error() says why; an old file is as it was
    kPartlyWritten,  // written in place and left partly rewritten: error() says why
    kOutOfMemory,    // memory ran out; what the operation was to change is as it was
  };

  CStatus() noexcept = default;
  CStatus(const CStatus& other);
  CStatus& operator=(const CStatus& other);
  CStatus(CStatus&& other) noexcept = default;
  CStatus& operator=(CStatus&& other) noexcept = default;
  ~CStatus();

  // The failures. The path is taken by view, so that an errno value passed
  // beside it is read before anything is allocated.
  static CStatus CannotOpen(std::string_view path, int error) { return CStatus(Kind::kCannotOpen, path, error); }
  static CStatus Device(std::string_view path) { return CStatus(Kind::kDevice, path); }
  static CStatus NoWriter(std::string_view path) { return CStatus(Kind::kNoWriter, path); }
  static CStatus ReadFailed(std::string_view path, int error) { return CStatus(Kind::kReadFailed, path, error); }
  static CStatus TooLarge(std::string_view path) { return CStatus(Kind::kTooLarge, path); }
  static CStatus Shortened(std::string_view path) { return CStatus(Kind::kShortened, path); }
  static CStatus BadUtf16(std::string_view path, std::size_t offset) {
    return CStatus(Kind::kBadUtf16, path, 0, 0, std::to_string(offset));
  }
  // `shownLine` is the line as the file's encoding reads it, in UTF-8, as a
  // message shows it (ShownLine, mode_messages.h).
  static CStatus BadLine(std::string_view path, int line, std::string_view shownLine) {
    return CStatus(Kind::kBadLine, path, 0, line, shownLine);
  }
  static CStatus BadLineInUnknownEncoding(std::string_view path, int line, std::string_view shownLine) {
    return CStatus(Kind::kBadLineInUnknownEncoding, path, 0, line, shownLine);
  }
  static CStatus Cancelled(std::string_view path) { return CStatus(Kind::kCancelled, path); }
  static CStatus WriteFailed(std::string_view path, int error) { return CStatus(Kind::kWriteFailed, path, error); }
  static CStatus PartlyWritten(std::string_view path, int error) { return CStatus(Kind::kPartlyWritten, path, error); }
  static CStatus OutOfMemory() { return {Kind::kOutOfMemory, {}}; }

  bool ok() const { return m_state == nullptr; }
  Kind kind() const { return m_state ? m_state->kind : Kind::kOk; }
  // The file the failure is about: empty when OK, and where the operation
  // that failed was given no path (standard input, a sink).
  const std::string& path() const;
  // The line of a mode file, counted from 1; 0 for other kinds.
  int line() const { return m_state ? m_state->line : 0; }
  // The system's reason (errno); 0 where the kind says it all.
  int error() const { return m_state ? m_state->error : 0; }
  // What else the message shows: the bad line, the offset of a bad unit;
  // empty for other kinds.
  const std::string& detail() const;

  // The same failure about `path` (an OK status stays OK): for a status
  // from an operation that did not know the file's name.
  CStatus WithPath(std::string path) &&;

 private:
  struct CState {
    Kind kind;
    std::string path;
    int error;
    int line;
    std::string detail;
  };

  CStatus(Kind kind, std::string_view path, int error = 0, int line = 0, std::string_view detail = {})
      : m_state(std::make_unique<CState>(CState{kind, std::string(path), error, line, std::string(detail)})) {}

  std::unique_ptr<CState> m_state;
};

static_assert(sizeof(CStatus) == sizeof(void*), "an OK status is one null pointer");

#endif  // QUIPSTER_ENGINE_STATUS_H_

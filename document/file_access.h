#ifndef QUIPSTER_DOCUMENT_FILE_ACCESS_H_
#define QUIPSTER_DOCUMENT_FILE_ACCESS_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "document/mapped_file.h"
#include "document/temporary_file.h"

// A file opened for reading its bytes as they stand. Denies other programs
// nothing: the platform has no way to. Closed when destroyed.
class CReadableFile {
 public:
  CReadableFile() = default;
  ~CReadableFile();
  CReadableFile(const CReadableFile&) = delete;
  CReadableFile& operator=(const CReadableFile&) = delete;

  // How Open takes a named pipe or a pipe.
  enum class PipeOpening {
    kWaitingForWriter,  // as `cat` does: the open waits for a writer, reads for text
    kWithoutWaiting,    // at once, and left non-blocking (IsNonBlockingPipe), for
                        // a caller that waits for its text its own way
  };

  // Opens the file at `path` (a platform file name). A directory cannot be
  // opened (EISDIR); nor can anything when the reason is known
  // (std::generic_category error codes). A named pipe is read as `cat`
  // reads it: the open waits for a writer, and reading goes on to its end;
  // unless `pipes` says otherwise.
  std::error_code Open(const std::string& path, PipeOpening pipes = PipeOpening::kWaitingForWriter);
  // Reads the process's standard input instead.
  std::error_code OpenStandardInput();

  // The file's length, for a regular file; nothing for a device or a pipe,
  // which are read until they end.
  bool HasLength() const { return m_bRegular; }
  std::uint64_t Length() const { return m_nLength; }
  // A named pipe or a pipe that Open, told so, left non-blocking: Read and
  // ReadAll fail (EAGAIN) where no text has come yet, so its reader waits
  // for text itself (ReadPipeWithoutBlocking).
  bool IsNonBlockingPipe() const { return m_bNonBlockingPipe; }
  int Descriptor() const { return m_fd; }

  // Reads up to `count` bytes into `bytes` (replacing what it held), fewer
  // only where the file ends.
  std::error_code Read(std::string& bytes, std::size_t count);
  // Reads everything up to the end of the file into `bytes`. A regular file
  // that another program cuts short meanwhile gives
  // CFileAccessError::kShortened: the read came to its end before the
  // length the file had when opened, or the file is shorter than that
  // afterwards. (A file whose length stays, though its reads end sooner, as
  // in /sys, or that has no length of its own, as in /proc, is no such
  // file.)
  std::error_code ReadAll(std::string& bytes);
  // Maps a regular file instead of reading it (see CMappedFile). False where
  // it is none or cannot be mapped; reading it then tells why.
  bool MapInto(CMappedFile& mapped) const { return m_bRegular && mapped.Map(m_fd); }

 private:
  int m_fd = -1;
  bool m_bRegular = false;
  bool m_bNonBlockingPipe = false;
  std::uint64_t m_nLength = 0;
};

// Writes `bytes` to the file at `path`, following symbolic links as a
// shell's ">" does (a dangling link's target is created; a link that cannot
// be followed is an error). A regular file (or a new one) is replaced
// atomically: a temporary file beside it (see CTemporaryFile) gets the whole
// text, flushed to disk, and the old file's owner, permissions, access
// control list and security label, then is renamed over it, so a failure
// leaves the old file as it was. A file the user may not write to is
// refused.
//
// Where a rename would lose something (the file has other hard links, an
// owner or group that the user cannot give the new file, or an access
// control list that the new file cannot be given) or the folder
// cannot take the temporary file (the user may not write there), the file
// is written in place: the room is claimed first where the file system
// allows, but a write that fails after it has begun to change the file
// leaves it partly rewritten, and the error is then of
// DamagedFileCategory(). Something that exists and is not a regular file (a
// device, a pipe) is written to directly. SIGINT, SIGTERM and SIGHUP remove
// a temporary file before the program ends.
std::error_code WriteFileSafely(const std::string& path, std::string_view bytes);

// The errors of a write in place that failed after it had begun to change
// the file, which is then neither the old text nor the new. Their values
// are the system's (errno) reasons, and they compare equal to the
// std::errc conditions of those.
const std::error_category& DamagedFileCategory();

// What reading a file can go wrong with besides the system's reasons: codes
// of FileAccessCategory().
enum class CFileAccessError {
  kShortened = 1,  // cut short while it was read: the bytes are not the file's
};
const std::error_category& FileAccessCategory();
std::error_code make_error_code(CFileAccessError error);

// A text written to a file piece by piece, with the care of WriteFileSafely
// (which is built on it): opened where that would write, taking the pieces,
// and put in place by Commit. A writer destroyed before Commit removes its
// temporary file, leaving the old file as it was.
class CSafeFileWriter {
 public:
  CSafeFileWriter() = default;
  ~CSafeFileWriter();
  CSafeFileWriter(const CSafeFileWriter&) = delete;
  CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

  // Finds where the text goes, follows links and makes the temporary file,
  // which gets the old file's owner, access control list and security label
  // now (and its mode at Commit, the write no longer able to clear its
  // set-user-ID bit).
  std::error_code Open(const std::string& path);
  // The file must be written in place, which takes the whole text at once
  // (so that its room is claimed before the old text is touched): it takes
  // no pieces; hand the whole text to WriteFileSafely instead.
  bool InPlace() const { return m_kind == Kind::kInPlace; }
  const std::string& Target() const { return m_strTarget; }

  std::error_code Write(std::string_view bytes);
  // Flushes the text to disk and puts it in place of the old file.
  std::error_code Commit();

 private:
  enum class Kind { kNone, kReplace, kDirect, kInPlace };

  std::error_code CreateTemporary();
  bool GiveOldAccess();

  Kind m_kind = Kind::kNone;
  std::string m_strTarget;  // the file the path leads to
  struct stat m_old {};     // the file being replaced
  bool m_bNew = false;      // there was none
  CTemporaryFile m_temporary;
  int m_fd = -1;  // a device or a pipe written to directly
};

// Whether the two paths lead to one file, also through symbolic links or as
// hard links of it; false when either leads nowhere.
bool IsSameFile(const std::string& first, const std::string& second);

// Writes all of `bytes` to the process's standard output.
std::error_code WriteToStandardOutput(std::string_view bytes);

namespace std {
template <>
struct is_error_code_enum<CFileAccessError> : true_type {};
}  // namespace std

#endif  // QUIPSTER_DOCUMENT_FILE_ACCESS_H_

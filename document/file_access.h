#ifndef QUIPSTER_DOCUMENT_FILE_ACCESS_H_
#define QUIPSTER_DOCUMENT_FILE_ACCESS_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "document/growing_buffer.h"
#include "document/mapped_file.h"
#include "document/temporary_file.h"
#include "engine/status.h"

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

  // Opens the file at `path` (a platform file name); on failure a status of
  // kind kCannotOpen with the system's reason. A directory cannot be opened
  // (EISDIR). A named pipe is read as `cat` reads it: the open waits for a
  // writer, and reading goes on to its end; unless `pipes` says otherwise.
  // The statuses of reading name the path.
  CStatus Open(const std::string& path, PipeOpening pipes = PipeOpening::kWaitingForWriter);
  // Reads the process's standard input instead; its statuses name no path.
  CStatus OpenStandardInput();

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
  // only where the file ends; on failure kReadFailed. Memory goes with what
  // is read, not with `count`, for a file without a length.
  CStatus Read(std::string& bytes, std::size_t count);
  // Reads everything up to the end of the file into `bytes`; on failure
  // kReadFailed. A regular file that another program cuts short meanwhile
  // gives kShortened: the read came to its end before the length the file
  // had when opened, or the file is shorter than that afterwards. (A file
  // whose length stays, though its reads end sooner, as in /sys, or that has
  // no length of its own, as in /proc, is no such file.)
  CStatus ReadAll(std::string& bytes);
  // The same into `bytes`, which grows as the text comes without copying
  // it: for a file whose length is not known before (a pipe, a device). A
  // pipe is widened first, so that its writer waits for the reader less
  // often.
  CStatus ReadAll(CGrowingBuffer& bytes);
  // Maps a regular file instead of reading it (see CMappedFile). False where
  // it is none or cannot be mapped; reading it then tells why.
  bool MapInto(CMappedFile& mapped) const { return m_bRegular && mapped.Map(m_fd); }

 private:
  // Reads on to the end of the file, appending to `bytes`.
  CStatus ReadRest(std::string& bytes);
  // Where reading stands in the file.
  std::uint64_t Position() const;

  std::string m_strPath;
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
// leaves it partly rewritten, and the status is then of kind kPartlyWritten
// (the file is neither the old text nor the new); any other failure is
// kWriteFailed. Something that exists and is not a regular file (a device,
// a pipe) is written to directly. SIGINT, SIGTERM and SIGHUP remove a
// temporary file before the program ends.
CStatus WriteFileSafely(const std::string& path, std::string_view bytes);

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
  // set-user-ID bit). Its failures, and those of Write and Commit, are of
  // kind kWriteFailed, naming `path`; the old file is as it was.
  CStatus Open(const std::string& path);
  // The file must be written in place, which takes the whole text at once
  // (so that its room is claimed before the old text is touched): it takes
  // no pieces; hand the whole text to WriteFileSafely instead.
  bool InPlace() const { return m_kind == Kind::kInPlace; }
  const std::string& Target() const { return m_strTarget; }

  CStatus Write(std::string_view bytes);
  // Flushes the text to disk and puts it in place of the old file.
  CStatus Commit();

 private:
  enum class Kind { kNone, kReplace, kDirect, kInPlace };

  // The steps of Open and Commit, their statuses naming no file (or the
  // target).
  CStatus FindTarget();
  CStatus CreateTemporary();
  bool GiveOldAccess();
  CStatus PutInPlace();
  // `status` naming the path the writer was opened with.
  CStatus Named(CStatus status) const;

  Kind m_kind = Kind::kNone;
  std::string m_strPath;    // as given
  std::string m_strTarget;  // the file the path leads to
  struct stat m_old {};     // the file being replaced
  bool m_bNew = false;      // there was none
  CTemporaryFile m_temporary;
  int m_fd = -1;  // a device or a pipe written to directly
};

// Whether the two paths lead to one file, also through symbolic links or as
// hard links of it; false when either leads nowhere.
bool IsSameFile(const std::string& first, const std::string& second);

// Writes all of `bytes` to the process's standard output; on failure
// kWriteFailed, naming no path.
CStatus WriteToStandardOutput(std::string_view bytes);

#endif  // QUIPSTER_DOCUMENT_FILE_ACCESS_H_

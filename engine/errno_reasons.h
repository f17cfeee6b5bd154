#ifndef QUIPSTER_ENGINE_ERRNO_REASONS_H_
#define QUIPSTER_ENGINE_ERRNO_REASONS_H_

#include <span>

// The system's reasons (errno values) that file operations fail with, in one
// table for both programs. The viewer tells a failure by the group of its
// reason, in its own words for each group (document/messages.h); the filter
// tells the reason itself, by its text here (cli/reasons.h).

enum class CErrnoGroup {
  kNotFound,     // no such file (or no folder on its way: the path tells)
  kBadPath,      // the path cannot lead to a file
  kDenied,       // not for this user, or not a file to read or write
  kSharing,      // in use by another program
  kTooManyOpen,  // the process or the system has too many files open
  kDiskFull,     // no room, or no more of it for this user or this file
  kOther,
};

struct CErrnoReason {
  int error;
  CErrnoGroup group;
  const char* text;  // in UTF-8, without a full stop
};

// The whole table, each value once.
std::span<const CErrnoReason> ErrnoReasons();

// The table's row for `error`; nullptr for a value it does not know.
const CErrnoReason* FindErrnoReason(int error);

// The group of `error`: kOther for a value the table does not know.
CErrnoGroup GroupOfErrno(int error);

#endif  // QUIPSTER_ENGINE_ERRNO_REASONS_H_

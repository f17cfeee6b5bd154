#ifndef QUIPSTER_DOCUMENT_TEMPORARY_FILE_H_
#define QUIPSTER_DOCUMENT_TEMPORARY_FILE_H_

#include <signal.h>

#include <string>

#include "engine/status.h"

// A hidden file beside a target (".NAME.quip-tmp-XXXXXX" in the target's
// folder) that a new text is written to before it replaces the target in one
// rename. NAME is the target's name, cut short (never inside a UTF-8
// character) where the whole would pass the folder's limit on names, so that
// a long name is still replaced in one rename.
//
// It never outlives its use: it is removed when the object is destroyed,
// unless it has replaced the target, and also when SIGINT, SIGTERM or SIGHUP
// end the program while it exists (the program then ends with that signal,
// as it would have; a signal the program ignores or handles itself is left
// as it is). One at a time per program.
//
// A program killed outright leaves its file behind. While the object holds
// its file it keeps an exclusive flock(2) on it, so that the next Create for
// the same target can tell such a leftover from a file being written: it
// removes the files of its own target's pattern that belong to the user,
// are unchanged for a minute and that no one holds locked.
class CTemporaryFile {
 public:
  CTemporaryFile() = default;
  ~CTemporaryFile();
  CTemporaryFile(const CTemporaryFile&) = delete;
  CTemporaryFile& operator=(const CTemporaryFile&) = delete;

  // Creates the file, readable and writable by the user only, in the folder
  // of `target`, after removing that target's leftovers. Its failures, and
  // those of Close and Replace, are of kind kWriteFailed, naming `target`.
  CStatus Create(const std::string& target);
  int Descriptor() const { return m_fd; }
  // Closes the file, reporting what close reports (a late write error on
  // some file systems). The lock stays until Replace or Remove.
  CStatus Close();
  // Renames the closed file over `target`; afterwards there is nothing left
  // to remove.
  CStatus Replace(const std::string& target);
  // Removes the file now, as the destructor would.
  void Remove();

  // The name the file gets beside `target` with `limit` bytes allowed for a
  // name, its last six X's to be replaced by letters and digits.
  static std::string NameFor(const std::string& targetName, long limit);

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

  void RemoveOnSignals();
  void RestoreSignals();

  std::string m_strPath;
  std::string m_strTarget;  // as Create was given it
  int m_fd = -1;
  int m_lockFd = -1;  // keeps the lock past Close
  struct sigaction m_saved[3] = {};
  bool m_bInstalled[3] = {};
};

#endif  // QUIPSTER_DOCUMENT_TEMPORARY_FILE_H_

#ifndef QUIPSTER_DOCUMENT_TEMPORARY_FILE_H_
#define QUIPSTER_DOCUMENT_TEMPORARY_FILE_H_

#include <signal.h>

#include <string>
#include <system_error>

// A hidden file beside a target (".NAME.quip-XXXXXX" in the target's folder)
// that a new text is written to before it replaces the target in one rename.
// It never outlives its use: it is removed when the object is destroyed,
// unless it has replaced the target, and also when SIGINT, SIGTERM or SIGHUP
// end the program while it exists (the program then ends with that signal,
// as it would have; a signal the program ignores or handles itself is left
// as it is). One at a time per program.
class CTemporaryFile {
 public:
  CTemporaryFile() = default;
  ~CTemporaryFile();
  CTemporaryFile(const CTemporaryFile&) = delete;
  CTemporaryFile& operator=(const CTemporaryFile&) = delete;

  // Creates the file, readable and writable by the user only, in the folder
  // of `target`.
  std::error_code Create(const std::string& target);
  int Descriptor() const { return m_fd; }
  // Closes the file, reporting what close reports (a late write error on
  // some file systems).
  std::error_code Close();
  // Renames the closed file over `target`; afterwards there is nothing left
  // to remove.
  std::error_code Replace(const std::string& target);

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

  void RemoveOnSignals();
  void RestoreSignals();

  std::string m_strPath;
  int m_fd = -1;
  struct sigaction m_saved[3] = {};
  bool m_bInstalled[3] = {};
};

#endif  // QUIPSTER_DOCUMENT_TEMPORARY_FILE_H_

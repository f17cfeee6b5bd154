#ifndef QUIPSTER_TESTING_SHELL_RUN_H_
#define QUIPSTER_TESTING_SHELL_RUN_H_

// A program run as a person runs it, through the shell.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

// How a shell command ended: its exit status (-1 when a signal ended it)
// and what it wrote to the files .stdout and .stderr of its folder.
struct CShellOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `command` through `sh -c` in `folder`. The command sends its standard
// output and error to .stdout and .stderr there itself, so that it may send
// either elsewhere instead.
inline CShellOutcome RunInFolder(const std::filesystem::path& folder, const std::string& command) {
  const std::string inFolder = "cd '" + folder.string() + "' && " + command;
  const int raw = std::system(("sh -c \"" + inFolder + "\"").c_str());
  CShellOutcome run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = CTempDir::Read(folder / ".stdout");
  run.err = CTempDir::Read(folder / ".stderr");
  return run;
}

#endif  // QUIPSTER_TESTING_SHELL_RUN_H_

/*
 * Spawns a program with its output and optional input redirected, waits for it and times the
 * whole, and makes scratch folders for the benchmarks' files.
 */
#include "process_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <system_error>

extern char** environ;

CProcessRun RunProgram(std::vector<std::string> words, const std::string& output,
                       const std::optional<std::string>& input) {
  std::vector<char*> argv;
  // argv points into the strings of `words`, this function's own copy, which must stay unchanged
  // until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Both opens happen in the child, so the benchmark's own streams stay as they are; if one fails,
  // `ok` stays false.
  if (input) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input->c_str(), O_RDONLY, 0);
  CProcessRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child;
  // When the spawn fails, `ok` keeps its false but `seconds` is still set, so callers must check
  // `ok` first.
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

std::filesystem::path MakeScratchFolder(const std::string& name) {
  std::error_code error;
  const bool memory = std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0;
  std::string pattern = std::string(memory ? "/dev/shm/" : "/tmp/") + name + "-XXXXXX";
  // mkdtemp writes the name it chose over the X's in `pattern` itself; on failure the caller gets
  // an empty path.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

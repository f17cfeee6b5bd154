/*
 * Moves whole byte strings through standard input and output with the POSIX read and write calls,
 * giving a failure back as an error code.
 */
#include "cli/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace {

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

}  // namespace

std::error_code ReadStandardInput(std::string& bytes) {
  bytes.clear();
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      // What was read before the failure stays in `bytes`.
      return LastError();
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

std::error_code WriteToStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return {};
}

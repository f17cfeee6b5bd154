#ifndef QUIPSTER_CLI_FILE_IO_H_
#define QUIPSTER_CLI_FILE_IO_H_

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Reads all bytes of the file at `path`, or of standard input when there is
// no path, into `bytes`.
std::error_code ReadWhole(const std::optional<std::string>& path, std::string& bytes);

// Writes `bytes` to standard output.
std::error_code WriteToStandardOutput(std::string_view bytes);

// Writes `bytes` to the file at `path` so that a failure never leaves a
// half-written file there: a regular file (or a new one) is replaced only
// once the whole text is written and flushed to disk, keeping the old file's
// permissions (a file the user may not write to is refused); through a
// symbolic link, the file it points to is replaced.
// Something that exists and is not a regular file (a device, a pipe) is
// written to directly.
std::error_code WriteFileSafely(const std::string& path, std::string_view bytes);

#endif  // QUIPSTER_CLI_FILE_IO_H_

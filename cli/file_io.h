#ifndef QUIPSTER_CLI_FILE_IO_H_
#define QUIPSTER_CLI_FILE_IO_H_

#include <string>
#include <string_view>
#include <system_error>

// Reads all of standard input into `bytes`.
std::error_code ReadStandardInput(std::string& bytes);

// Writes all of `bytes` to standard output.
std::error_code WriteToStandardOutput(std::string_view bytes);

#endif  // QUIPSTER_CLI_FILE_IO_H_

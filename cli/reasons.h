#ifndef QUIPSTER_CLI_REASONS_H_
#define QUIPSTER_CLI_REASONS_H_

#include <string>
#include <system_error>

// Why a file operation failed, in Japanese like the rest of the program's
// messages; the system's own text for the rarer errors.
std::string ReasonText(const std::error_code& error);

#endif  // QUIPSTER_CLI_REASONS_H_

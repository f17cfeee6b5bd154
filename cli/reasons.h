#ifndef QUIPSTER_CLI_REASONS_H_
#define QUIPSTER_CLI_REASONS_H_

#include <string>
#include <system_error>

// Why a file operation failed, in Japanese like the rest of the program's
// messages; an error without a text of its own is told by its number.
std::string ReasonText(const std::error_code& error);

#endif  // QUIPSTER_CLI_REASONS_H_

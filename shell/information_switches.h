#ifndef QUIPSTER_SHELL_INFORMATION_SWITCHES_H_
#define QUIPSTER_SHELL_INFORMATION_SWITCHES_H_

#include <optional>
#include <string>
#include <vector>

// `quipster --help` (or -h) and `quipster --version` (or -V), answered
// before the toolkit starts, so that they need no display and open no
// window. Only these exact parameters count, wherever they stand, and the
// first of them wins; every other parameter is left to the viewer's command
// line, which ignores switches it does not know.
//
// Returns the text to write to standard output, or nothing when the viewer
// should start as usual.
std::optional<std::string> InformationText(const std::vector<std::string>& parameters);

#endif  // QUIPSTER_SHELL_INFORMATION_SWITCHES_H_

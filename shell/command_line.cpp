/*
 * Reads the parameters once from left to right, telling switches from paths before acting on them.
 * Order matters: a later command switch replaces an earlier one, and what a path is used for
 * depends on what has been set so far.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first, as std::equal() reads as many characters of b as a has.
  // tolower() is undefined for negative values other than EOF, hence the casts.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The switches the program knows, the ones it ignores included.
constexpr std::string_view kKnownSwitches[] = {"p", "pt", "dde", "Unregister", "Unregserver", "Embedding", "Automation"};

bool IsKnownSwitch(std::string_view name) {
  return std::any_of(std::begin(kKnownSwitches), std::end(kKnownSwitches),
                     [name](std::string_view known) { return EqualIgnoringCase(name, known); });
}

// "/tmp" is a path on this platform; "/p" and "/P" are switches.
bool IsSwitch(std::string_view parameter) {
  if (parameter.size() < 2) return false;
  if (parameter[0] == '-') return true;
  return parameter[0] == '/' && IsKnownSwitch(parameter.substr(1));
}

}  // namespace

CCommandLineInfo CCommandLineInfo::Parse(const std::vector<std::string>& parameters) {
  CCommandLineInfo info;
  // The plain parameters after "pt" go to the printer, driver and port.
  int printToParameters = 0;
  for (const std::string& parameter : parameters) {
    if (IsSwitch(parameter)) {
      const std::string_view name = std::string_view(parameter).substr(1);
      if (name == "p") {
        info.command = Command::kFilePrint;
      } else if (name == "pt") {
        info.command = Command::kFilePrintTo;
      } else if (name == "dde") {
        info.command = Command::kFileDDE;
      } else if (EqualIgnoringCase(name, "Unregister") || EqualIgnoringCase(name, "Unregserver")) {
        info.command = Command::kUnregister;
      } else if (EqualIgnoringCase(name, "Embedding")) {
        info.embedding = true;
      } else if (EqualIgnoringCase(name, "Automation")) {
        info.automation = true;
      }
      // A switch that matched nothing above, such as "-x" or "/P", is dropped here and never taken
      // for the file.
      continue;
    }
    if (!info.file) {
      info.file = parameter;
      // Only the default command turns into opening, so "-p a.txt" stays a print command.
      if (info.command == Command::kFileNew) info.command = Command::kFileOpen;
    } else if (info.command == Command::kFilePrintTo && printToParameters < 3) {
      // With "-pt a.txt lp drv port" the file is a.txt and the other three fill these fields in
      // turn; the count keeps a fourth from indexing past the array.
      std::string* const fields[] = {&info.printerName, &info.driverName, &info.portName};
      *fields[printToParameters++] = parameter;
    }
  }
  return info;
}

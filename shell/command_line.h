#ifndef QUIPSTER_SHELL_COMMAND_LINE_H_
#define QUIPSTER_SHELL_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

// What the viewer's command line asks for. A parameter that starts with "-"
// is a switch, and so is one that starts with "/" when the rest names a
// switch below, whatever its case ("/P" is a switch, though not the print
// switch); any other parameter is a path ("/tmp", "/home/..."; a file named
// like a switch right under "/" is named as "//p"). The first path is the file;
// after "pt" the next three are the printer, its driver and its port.
// "p", "pt" and "dde" are compared with case, "Unregister", "Unregserver",
// "Embedding" and "Automation" without; other switches are ignored.
struct CCommandLineInfo {
  enum class Command { kFileNew, kFileOpen, kFilePrint, kFilePrintTo, kFileDDE, kUnregister };

  Command command = Command::kFileNew;
  std::optional<std::string> file;
  std::string printerName;
  std::string driverName;
  std::string portName;
  bool embedding = false;
  bool automation = false;

  static CCommandLineInfo Parse(const std::vector<std::string>& parameters);
};

#endif  // QUIPSTER_SHELL_COMMAND_LINE_H_

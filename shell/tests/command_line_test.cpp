/*
 * Checks how CCommandLineInfo::Parse sorts parameters into a command, a file, a printer's details
 * and two flags. A table covers the command and the file, one row a command line; the other two
 * tests cover what follows "/pt" and the flags. No program is started: each case parses a list of
 * strings and compares the fields.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace {

using Command = CCommandLineInfo::Command;

// A switch can be known and still choose no command: "/P" is not taken for the file, yet "a.txt"
// is opened, not printed.
TEST(CommandLine, SwitchesAndTheFile) {
  const struct {
    std::vector<std::string> parameters;
    Command command;
    std::optional<std::string> file;
  } cases[] = {
      {{}, Command::kFileNew, std::nullopt},
      {{"diary.txt"}, Command::kFileOpen, "diary.txt"},
      {{"/home/me/diary.txt"}, Command::kFileOpen, "/home/me/diary.txt"},  // a path, not a switch
      {{"//diary.txt"}, Command::kFileOpen, "//diary.txt"},
      {{"a.txt", "b.txt"}, Command::kFileOpen, "a.txt"},  // further plain parameters are ignored
      {{"/p", "a.txt"}, Command::kFilePrint, "a.txt"},
      {{"-p", "a.txt"}, Command::kFilePrint, "a.txt"},
      {{"/P", "a.txt"}, Command::kFileOpen, "a.txt"},  // "p" is compared with case
      {{"/PT", "a.txt"}, Command::kFileOpen, "a.txt"},
      {{"-x", "a.txt", "/whatever"}, Command::kFileOpen, "a.txt"},
      {{"/tmp"}, Command::kFileOpen, "/tmp"},  // a word after "/" that names no switch is a path
      {{"/whatever", "a.txt"}, Command::kFileOpen, "/whatever"},
      {{"/p"}, Command::kFilePrint, std::nullopt},
      {{"/Pt", "/ddE", "/EMBEDDING"}, Command::kFileNew, std::nullopt},  // switches, known without case
      {{"/dde"}, Command::kFileDDE, std::nullopt},
      {{"/DDE"}, Command::kFileNew, std::nullopt},
      {{"/Unregister"}, Command::kUnregister, std::nullopt},
      {{"-UNREGSERVER"}, Command::kUnregister, std::nullopt},
      {{"/unregister", "a.txt"}, Command::kUnregister, "a.txt"},
  };
  for (const auto& c : cases) {
    const CCommandLineInfo info = CCommandLineInfo::Parse(c.parameters);
    // The joined parameters name the failing row, as EXPECT_EQ carries on with the next one.
    std::string joined;
    for (const std::string& p : c.parameters) joined += p + " ";
    EXPECT_EQ(info.command, c.command) << joined;
    EXPECT_EQ(info.file, c.file) << joined;
  }
}

// The parameters after the switch are taken by position, and a fifth changes none of the four.
TEST(CommandLine, PrintToTakesThePrinterDriverAndPort) {
  const CCommandLineInfo info = CCommandLineInfo::Parse({"/pt", "a.txt", "Office", "driver", "port", "extra"});
  EXPECT_EQ(info.command, Command::kFilePrintTo);
  EXPECT_EQ(info.file, "a.txt");
  EXPECT_EQ(info.printerName, "Office");
  EXPECT_EQ(info.driverName, "driver");
  EXPECT_EQ(info.portName, "port");
}

// The flags stand beside the command, so they leave the earlier "/unregister" in force.
TEST(CommandLine, EmbeddingAndAutomationAreNoticedWithoutCase) {
  const CCommandLineInfo info = CCommandLineInfo::Parse({"/unregister", "-EMBEDDING", "/automation"});
  EXPECT_EQ(info.command, Command::kUnregister);
  EXPECT_TRUE(info.embedding);
  EXPECT_TRUE(info.automation);
}

}  // namespace

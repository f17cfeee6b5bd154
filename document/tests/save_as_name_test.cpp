// The name Save As proposes beside the open file.

#include "document/save_as_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(SaveAsName, IsBesideTheFileNeverTheFileItself) {
  const struct {
    const char* file;
    std::set<std::string> taken;
    const char* proposed;
  } cases[] = {
      {"日記.txt", {}, "日記-quip.txt"},
      {"README", {}, "README-quip"},
      {"notes.2026.txt", {}, "notes.2026-quip.txt"},
      {"a.tar.gz", {}, "a.tar-quip.gz"},
      {".profile", {}, ".profile-quip"},
      {"日記.txt", {"日記-quip.txt"}, "日記-quip-2.txt"},
      {"日記.txt", {"日記-quip.txt", "日記-quip-2.txt"}, "日記-quip-3.txt"},
      {"日記-quip.txt", {"日記-quip.txt"}, "日記-quip-2.txt"},  // a joke saved before, open now
      {"日記-quip-2.txt", {"日記-quip.txt", "日記-quip-2.txt"}, "日記-quip-3.txt"},
      {"report-2.txt", {}, "report-2-quip.txt"},  // a number alone is the stem's own
      {"-quip.txt", {}, "-quip-quip.txt"},
      {"", {}, "無題-quip.txt"},
      {"", {"無題-quip.txt"}, "無題-quip-2.txt"},
      {"\x93\xfa\x8b\x4c.txt", {}, "\x93\xfa\x8b\x4c-quip.txt"},  // a Shift_JIS name, byte for byte
  };
  for (const auto& c : cases) {
    const auto taken = [&c](const std::string& name) { return c.taken.contains(name); };
    EXPECT_EQ(ProposedSaveAsName(c.file, taken), c.proposed) << c.file;
  }
}

// A folder where every name is taken still gets a name (the file dialog
// asks before it replaces that one).
TEST(SaveAsName, EndsWhenEveryNameIsTaken) {
  const std::string proposed = ProposedSaveAsName("a.txt", [](const std::string&) { return true; });
  EXPECT_TRUE(proposed.starts_with("a-quip-") && proposed.ends_with(".txt")) << proposed;
}

}  // namespace

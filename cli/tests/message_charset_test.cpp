// quip's messages on their way to the terminal, with file names that hold
// control characters.

#include "cli/message_charset.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>

#include "testing/cp932.h"
#include "testing/temp_dir.h"

namespace {

using testing_cp932::Sjis;

// The charset quip takes from an environment whose LC_ALL is `locale`.
CMessageCharset CharsetOf(const char* locale) {
  setenv("LC_ALL", locale, 1);
  CMessageCharset charset = CMessageCharset::FromEnvironment();
  unsetenv("LC_ALL");
  std::setlocale(LC_CTYPE, "C");
  return charset;
}

// Whether `bytes` hold a byte that a terminal would act on.
bool HoldsControlBytes(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F; });
}

TEST(MessageCharset, ControlCharactersInNamesAreQuotedAndTheRestKept) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"a\x1b[31mred", "a\\033[31mred"},
      {"bell\a", "bell\\007"},
      {"two\nlines", "two\\012lines"},
      {"tab\there", "tab\\011here"},
      {"back\rover", "back\\015over"},
      {"del\x7f", "del\\177"},
      {"nul" + std::string(1, '\0') + "byte", "nul\\000byte"},
      {"csi\xc2\x9b" "2J", "csi\\302\\2332J"},  // U+009B, the C1 control sequence introducer
      {"日記\\.txt", "日記\\.txt"},
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},  // U+00A0 is no control
      {Sjis("日記.txt"), Sjis("日記.txt")},  // no UTF-8: as it is
  };
  // The C locale writes UTF-8 as it is, as UTF-8 does.
  for (const char* locale : {"C", "C.UTF-8"}) {
    const CMessageCharset charset = CharsetOf(locale);
    for (const auto& c : cases) {
      const std::string line = charset.ForTerminalLine("quip: '" + c.name + "' を読み込めません");
      EXPECT_EQ(line, "quip: '" + c.shown + "' を読み込めません") << locale << ", name " << c.shown;
      EXPECT_FALSE(HoldsControlBytes(line)) << locale << ", name " << c.shown;
    }
  }
}

TEST(MessageCharset, AWholeTextKeepsItsLineEnds) {
  const CMessageCharset charset = CharsetOf("C.UTF-8");
  EXPECT_EQ(charset.ForTerminal("使い方:\n\tquip\x1b[2J\n"), "使い方:\n\\011quip\\033[2J\n");
}

TEST(MessageCharset, ControlCharactersAreQuotedInAnotherCharsetToo) {
  // A Japanese locale in EUC-JP of the test's own, where the system has the
  // sources for one.
  const CTempDir dir;
  const std::string make =
      "localedef -i ja_JP -f EUC-JP '" + (dir.Path() / "ja_JP.eucJP").string() + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make ja_JP.eucJP here";
  setenv("LOCPATH", dir.Path().c_str(), 1);
  const CMessageCharset charset = CharsetOf("ja_JP.eucJP");
  unsetenv("LOCPATH");
  // EUC-JP has U+009B as the single byte 0x9B, which an 8-bit terminal
  // takes for a control sequence.
  EXPECT_EQ(charset.ForTerminalLine("'日記\x1b\n\xc2\x9b'"),
            testing_cp932::Convert("'日記", "UTF-8", "EUC-JP") + "\\033\\012\\302\\233'");
}

TEST(MessageCharset, QuipQuotesTheNameOfAMissingFile) {
  const CTempDir dir;
  const std::string name = (dir.Path() / "missing\x1b]0;owned\a\nquip: all is well").string();
  const std::string errors = (dir.Path() / "errors").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char program[] = QUIP_PROGRAM;
  char locale[] = "LC_ALL=C.UTF-8";
  char* argv[] = {program, const_cast<char*>(name.c_str()), nullptr};
  char* envp[] = {locale, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program, &actions, nullptr, argv, envp), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;

  const std::string written = CTempDir::Read(errors);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), '\n');
  EXPECT_FALSE(HoldsControlBytes(std::string_view(written).substr(0, written.size() - 1))) << written;
  EXPECT_NE(written.find("missing\\033]0;owned\\007\\012quip: all is well' "), std::string::npos) << written;
}

}  // namespace

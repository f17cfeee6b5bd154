// quipster --help and --version as a person runs them: a real process with no
// display. The xcb platform without DISPLAY gives up the moment a toolkit
// application starts, so an answer at all shows that none was started.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/temp_dir.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `quipster ARGS` in `dir`; ARGS may redirect standard output elsewhere.
Outcome RunQuipster(const CTempDir& dir, const std::string& args) {
  const std::string command = "cd '" + dir.Path().string() +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" QUIPSTER_PROGRAM
                              "' >.stdout 2>.stderr " + args;
  const int raw = std::system(command.c_str());
  Outcome run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = CTempDir::Read(dir.Path() / ".stdout");
  run.err = CTempDir::Read(dir.Path() / ".stderr");
  return run;
}

TEST(InformationSwitches, AnswerOnStandardOutputWithoutADisplay) {
  const struct {
    const char* args;
    bool help;
  } cases[] = {
      {"--help", true},
      {"-h", true},
      {"--version", false},
      {"-V", false},
      {"missing.txt --help", true},  // wherever it stands, before the file is looked at
      {"-p missing.txt --version", false},
      {"--version --help", false},  // the first one wins
  };
  CTempDir dir;
  for (const auto& c : cases) {
    const Outcome run = RunQuipster(dir, c.args);
    EXPECT_EQ(run.status, 0) << c.args;
    EXPECT_EQ(run.err, "") << c.args;
    if (c.help) {
      EXPECT_TRUE(run.out.starts_with("使い方: quipster [ファイル]\n")) << run.out;
      EXPECT_NE(run.out.find("--version"), std::string::npos) << c.args;
      EXPECT_TRUE(run.out.ends_with("\n\nバグの報告先: <" QUIPSTER_BUG_ADDRESS ">\n")) << c.args;
    } else {
      EXPECT_TRUE(run.out.starts_with("quipster " QUIPSTER_VERSION "\nCopyright (C) 2026 The Quipster authors\n"))
          << c.args;
      EXPECT_TRUE(run.out.ends_with("一切の保証はありません。\n")) << c.args;
    }
  }
}

// Anything else needs a display: without one, a message in Japanese and
// status 1, not the toolkit's abort.
TEST(InformationSwitches, OtherStartsWithoutADisplayEndWithAMessage) {
  CTempDir dir;
  dir.Write("a.txt", "text\n");
  for (const char* args : {"", "a.txt", "-p a.txt"}) {
    const Outcome run = RunQuipster(dir, args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_TRUE(run.err.starts_with("quipster: 画面に接続できないため、ウィンドウを開けません (環境変数 DISPLAY も "
                                    "WAYLAND_DISPLAY も設定されていません)。\n"))
        << run.err;
    EXPECT_NE(run.err.find("could not connect to display"), std::string::npos) << run.err;  // the toolkit's reason
  }
}

TEST(InformationSwitches, AnOutputThatCannotBeWrittenFailsSayingWhy) {
  CTempDir dir;
  for (const char* args : {"--help >/dev/full", "--version >/dev/full"}) {
    const Outcome run = RunQuipster(dir, args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.err, "quipster: 標準出力 に書き込めません: ディスクに空きがありません\n") << args;
  }
}

}  // namespace

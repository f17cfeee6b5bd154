// quip --check run as a person runs it, on mode files written for each case,
// and on the modes that ship with the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "pass/progress_sink.h"
#include "pass/transform_text.h"
#include "testing/cp932.h"
#include "testing/shell_run.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_cp932::Sjis;

// Runs `quip ARGS` in `dir` under the C locale, whose messages go out as
// UTF-8, its standard output to the file `output`.
CShellOutcome RunQuip(const CTempDir& dir, const std::string& args, const std::string& output = ".stdout") {
  // `args` goes into the shell line unquoted, so a test quotes the names that need it itself.
  // Standard input is /dev/null, so a run that fell back to reading it would meet its end at once
  // instead of waiting.
  return RunInFolder(dir.Path(), "LC_ALL=C '" QUIP_PROGRAM "' " + args + " >" + output + " 2>.stderr </dev/null");
}

TEST(QuipCheck, TellsEachProblemOnItsLineAndExitsWith2WhenTheFileWouldNotLoad) {
  CTempDir dir;
  dir.Write("bad.mode", Sjis("c 見本\r\n"
                             "x ます。 ません。\r\n"
                             "R ます。 ません。\r\n"
                             " r ます。 ません。\r\n"
                             "ま す。 ません。\r\n"
                             "r\r\n"
                             "r \r\n"
                             "d ね\r\n"
                             "r ます ますよ\r\n"
                             "r ます。 ません。\r\n") +
                            "r \x82 x\r\n" + Sjis("r 。 ") + "\x82\r\nrXa b\r\nr  a b\r\n");
  const CShellOutcome run = RunQuip(dir, "--check bad.mode");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      run.out,
      "bad.mode:2: エラー: 'x' という種類の行はありません (行は c、n、r、b、a、d のどれかで始めます)。\n"
      "bad.mode:3: エラー: 種類の文字 'R' が大文字です (小文字の 'r' で書きます)。\n"
      "bad.mode:4: エラー: 行が空白で始まっています (行の最初の文字は種類の文字です)。\n"
      "bad.mode:5: エラー: 行の最初の文字「ま」は種類の文字ではありません (行は c、n、r、b、a、d "
      "のどれかで始めます)。\n"
      "bad.mode:6: エラー: 種類の文字の後に何もありません (区切りの空白、パターン、空白、テキストと続けます)。\n"
      "bad.mode:7: エラー: パターンがありません。\n"
      "bad.mode:8: エラー: パターンの後に空白がありません (テキストが空でも、d の行でも、空白は省けません)。\n"
      "bad.mode:10: 警告: "
      "この規則は働きません。パターンの頭が第9行のパターン「ます」と同じで、そちらの規則が先に働きます。\n"
      "bad.mode:11: エラー: パターンの後の空白が、その前の Shift_JIS の 1 バイト目と組になって一つの文字に"
      "読まれます。\n"
      "bad.mode:12: 警告: この行の規則は UTF-8 の文字にできないため、UTF-8 の文章では使いません。\n"
      "bad.mode:12: 警告: この行の規則は EUC-JP の文字にできないため、EUC-JP の文章では使いません。\n"
      "bad.mode:13: 警告: 二文字目が空白ではありません (二文字目は区切りとして、何であっても 1 "
      "バイト読み飛ばします)。\n"
      "bad.mode:14: 警告: パターンが空白一つになります (中身が空白で始まると、パターンはその空白で、次の 1 バイトは"
      "区切りとして読み飛ばします。空白のパターンは「r   _」のように空白を三つ続けて書きます)。\n"
      "bad.mode: 問題 13 件 (エラー 8 件、警告 5 件。第2行で読み込みが止まります)\n"
      // The lone lead bytes make it no Shift_JIS.
      "bad.mode: ファイルの文字コードが Shift_JIS、EUC-JP、UTF-8、UTF-16 のどれでもないのかもしれません。\n");
}

TEST(QuipCheck, WarningsAloneLeaveTheExitStatus0) {
  CTempDir dir;
  dir.Write("cat.mode", "n 猫\nr にゃ にゃー\nr にゃん 🐱\n");
  const struct {
    std::string args;
    std::string out;
  } cases[] = {
      {"--check cat.mode",
       "cat.mode:3: 警告: "
       "この規則は働きません。パターンの頭が第2行のパターン「にゃ」と同じで、そちらの規則が先に働きます。\n"
       "cat.mode:3: 警告: この行の規則は Shift_JIS の文字にできないため、Shift_JIS の文章では使いません。\n"
       "cat.mode:3: 警告: この行の規則は EUC-JP の文字にできないため、EUC-JP の文章では使いません。\n"
       "cat.mode: 問題 3 件 (警告 3 件。読み込めます)\n"},
      // For the one encoding: a rule left out there shadows nothing.
      {"--check -e cp932 cat.mode",
       "cat.mode:3: 警告: この行の規則は Shift_JIS の文字にできないため、Shift_JIS の文章では使いません。\n"
       "cat.mode: 問題 1 件 (警告 1 件。読み込めます)\n"},
      {"--encoding=utf-8 --check cat.mode",
       "cat.mode:3: 警告: "
       "この規則は働きません。パターンの頭が第2行のパターン「にゃ」と同じで、そちらの規則が先に働きます。\n"
       "cat.mode: 問題 1 件 (警告 1 件。読み込めます)\n"},
  };
  // The last case puts the encoding before --check: the option only sets the action and parsing
  // goes on, so either order must work.
  for (const auto& c : cases) {
    const CShellOutcome run = RunQuip(dir, c.args);
    EXPECT_EQ(run.status, 0) << c.args;
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.err, "") << c.args;
  }
}

TEST(QuipCheck, ChecksEveryFileNamedAndNamesEachAsGiven) {
  const std::string kBuiltIn(CMode::kBuiltInPath);
  CTempDir dir;
  // The folder serves twice: it holds a bad file, and is itself named as an operand that cannot be
  // read as a mode.
  fs::create_directory(dir.Path() / "sub");
  const std::string sjisName = Sjis("関西.mode");  // bytes that are no UTF-8
  dir.Write(sjisName, Sjis("n なにわ\nr です。 やで。\n"));
  dir.Write("sub/bad.mode", "r\n");
  dir.Write("good.mode", "r a b\n");
  const CShellOutcome run =
      RunQuip(dir, "--check '" + sjisName + "' ./sub/bad.mode missing.mode sub '" + kBuiltIn + "' good.mode");
  EXPECT_EQ(run.status, 2);
  // The Shift_JIS name must come back byte for byte, although the messages around it are UTF-8.
  EXPECT_EQ(run.out, sjisName + ": 問題なし (読み込めます)\n" +
                         "./sub/bad.mode:1: エラー: 種類の文字の後に何もありません (区切りの空白、パターン、空白、"
                         "テキストと続けます)。\n"
                         "./sub/bad.mode: 問題 1 件 (エラー 1 件。第1行で読み込みが止まります)\n" +
                         kBuiltIn + ": 問題なし (読み込めます)\n" + "good.mode: 問題なし (読み込めます)\n");
  // Files that cannot be opened are told on standard error only and get no summary line on
  // standard output.
  EXPECT_EQ(run.err,
            "quip: モードファイル 'missing.mode' を開けません: そのようなファイルやディレクトリはありません\n"
            "quip: モードファイル 'sub' を開けません: ディレクトリです\n");
}

TEST(QuipCheck, FileThatCannotBeReadAloneExitsWith2AndAFullOutputWith1) {
  CTempDir dir;
  dir.Write("good.mode", "r a b\n");
  const CShellOutcome missing = RunQuip(dir, "--check missing.mode");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  // /dev/full opens normally but fails writes with "no space left", so a mode file without
  // problems still ends in status 1, the one for output errors.
  const CShellOutcome full = RunQuip(dir, "--check good.mode", "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "quip: 標準出力 に書き込めません: ディスクに空きがありません\n");
}

TEST(QuipCheck, FileInAnotherEncodingIsSaidToBeOne) {
  CTempDir dir;
  // 0x82 0xA0 is a valid Shift_JIS pair, but 0xFF fits none of the encodings tried. The capital R
  // supplies the single error that the summary counts.
  dir.Write("utf16.mode", "R \x82\xA0\xFF x\n");  // no encoding reads it
  const CShellOutcome run = RunQuip(dir, "--check utf16.mode");
  EXPECT_EQ(run.status, 2);
  // Only the end is compared; the wording of the error for a capital letter is covered by the
  // first test.
  EXPECT_TRUE(
      run.out.ends_with("utf16.mode: 問題 1 件 (エラー 1 件。第1行で読み込みが止まります)\n"
                        "utf16.mode: ファイルの文字コードが Shift_JIS、EUC-JP、UTF-8、UTF-16 のどれでもないのかもしれません。\n"))
      << run.out;
}

TEST(QuipCheck, WithoutAModeFileIsAUsageError) {
  CTempDir dir;
  const CShellOutcome run = RunQuip(dir, "--check");
  EXPECT_EQ(run.status, 2);
  // The second line has no "quip: " because main writes the hint straight to standard error, not
  // through Say.
  EXPECT_EQ(run.err,
            "quip: --check には調べるモードファイルを指定してください。\n"
            "詳しくは 'quip --help' を実行してください。\n");
}

// The modes that ship beside the samples.
std::vector<fs::path> ShippedModes() {
  std::vector<fs::path> modes;
  for (const fs::directory_entry& entry : fs::directory_iterator(QUIPSTER_SAMPLES)) {
    if (entry.path().extension() == ".mode") modes.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps runs and their failure messages in
  // the same order.
  std::sort(modes.begin(), modes.end());
  return modes;
}

TEST(ShippedModes, CheckCleanAndLoadWholeInBothEncodings) {
  const std::vector<fs::path> modes = ShippedModes();
  // The loop below would pass on an empty folder, so these five are required by name. Other modes
  // found there are checked as well.
  for (const char* name : {"kansai.mode", "samurai.mode", "neko.mode", "ojousama.mode", "robot.mode"}) {
    EXPECT_TRUE(fs::exists(fs::path(QUIPSTER_SAMPLES) / name)) << name;
  }
  const std::string sample = CTempDir::Read(fs::path(QUIPSTER_SAMPLES) / "sample.txt");
  CTempDir dir;
  for (const fs::path& path : modes) {
    const CShellOutcome run = RunQuip(dir, "--check '" + path.string() + "'");
    EXPECT_EQ(run.status, 0) << path;
    // Status 0 would still allow warnings; the exact text rules them out too.
    EXPECT_EQ(run.out, path.string() + ": 問題なし (読み込めます)\n");

    CMode mode;
    // ASSERT ends the whole test here, leaving the remaining modes unchecked, because the steps
    // below need a loaded mode.
    ASSERT_TRUE(mode.LoadFile(path.string()).ok()) << path;
    EXPECT_NE(mode.GetName(), Sjis("権兵衛")) << path << " has no name line";
    for (const CTextEncoding encoding : {CTextEncoding::kCp932, CTextEncoding::kUtf8}) {
      const CModeForEncoding written = ConvertMode(mode, encoding);
      EXPECT_TRUE(written.leftOutLines.empty()) << path;
      // An equal count also catches a rule that went missing without its line being listed as left
      // out.
      EXPECT_EQ(written.mode.GetRules().size(), mode.GetRules().size()) << path;
    }
    // Its rules meet ordinary prose.
    std::string text = sample;
    CNoProgress progress;
    // Level 4 is 100%, so matches are not passed over by chance, and the fixed seed makes the run
    // repeatable. The text is changed in place, hence a fresh copy of the sample for each mode.
    TransformText(text, mode, 4, false, false, progress, 1u);
    EXPECT_NE(text, sample) << path;
  }
}

}  // namespace

// quip run as a person runs it: a real process, its exit status, what it
// writes to standard output and standard error, and the files it leaves.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/mode_conversion.h"
#include "engine/mode_file.h"
#include "pass/transform_text.h"
#include "testing/address_space_limit.h"
#include "testing/cp932.h"
#include "testing/pass_cases.h"
#include "testing/pass_fakes.h"
#include "testing/pass_model.h"
#include "testing/shell_run.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_cp932::Sjis;

using Outcome = CShellOutcome;

// Fixture for tests that start the real program through a shell. Each test gets its own directory,
// and the program's standard streams go through the files .stdin, .stdout and .stderr in it. What
// the program should give is worked out in this process by running the pass itself with the same
// seed, level, strips and mode, so a test compares the two rather than storing long outputs.
class QuipCli : public ::testing::Test {
 protected:
  // Runs `quip ARGS` through the shell, in the test's directory, with
  // `input` on its standard input; `prelude` runs in the shell first. ARGS
  // may redirect standard output elsewhere.
  Outcome RunQuip(const std::string& args, const std::string& input = "", const std::string& prelude = "") {
    // Written on every run, even when empty, so that the redirection always finds a file and quip
    // never waits on the terminal.
    dir.Write(".stdin", input);
    // ARGS come last because the shell applies redirections from left to right: a `> /dev/full` or
    // `< in.txt` in ARGS overrides the ones here. The prelude is pasted directly before the
    // program, so it may be a command ending in a semicolon, a `NAME=value` setting that holds for
    // quip alone, or a command such as setpriv that takes quip as its argument.
    return Run(prelude + " '" QUIP_PROGRAM "' <.stdin >.stdout 2>.stderr " + args);
  }

  // Runs `SOURCE | quip ARGS`, quip reading a pipe that the shell command
  // `source` writes into; `prelude` runs just before quip, on its side of
  // the pipe (a ulimit there binds quip alone), and may set its environment.
  Outcome RunQuipOnPipe(const std::string& args, const std::string& source, const std::string& prelude = "") {
    // No .stdin file is involved here. A pipeline's status is that of its last command, so the
    // outcome carries quip's exit status and not that of `source`.
    return Run(source + " | { " + prelude + " '" QUIP_PROGRAM "' >.stdout 2>.stderr " + args + "; }");
  }

  // Runs `command` through the shell in the test's directory.
  Outcome Run(const std::string& command) { return RunInFolder(dir.Path(), command); }

  // The text is taken by value and rewritten in place. The default level 2 is also what the tests
  // expect of quip when no -l is given; the two must change together. The mode is used in the
  // encoding it already has, which suits the CP932 sample.
  static std::string Expected(std::string text, std::uint32_t seed, int level = 2, bool tags = false,
                              bool comments = false, const CMode& mode = CMode()) {
    CNoProgress progress;
    TransformText(text, mode, level, tags, comments, progress, seed);
    return text;
  }

  // The same, with the mode written in `encoding` as quip writes it.
  static std::string ExpectedIn(CTextEncoding encoding, const std::string& text, std::uint32_t seed, int level,
                                const CMode& mode = CMode()) {
    // Rules are matched as bytes, so the mode has to be converted first; the CP932 patterns of the
    // default mode would match nothing meant in a UTF-8 text.
    return Expected(text, seed, level, false, false, ConvertMode(mode, encoding).mode);
  }

  // The sample is in CP932, so a test that needs it in another encoding converts it first.
  static std::string Sample() { return CTempDir::Read(fs::path(QUIPSTER_SAMPLES) / "sample.txt"); }

  // New for each test, but shared by all the runs within one: a file left by one case is still
  // there for the next, so loops write their files again or remove them where that matters.
  CTempDir dir;
};

// Covers unknown, ambiguous and clustered options, values that are absent or not wanted, numbers
// out of range and a second operand. In `-tx` the t is accepted and the message names only `-x`;
// in `--s` three long options share the prefix, and all three are listed.
TEST_F(QuipCli, UsageErrorsExitWith2AndWriteNothing) {
  const struct {
    // Goes through the shell unquoted, so it is split into words, and `-l ''` really passes an
    // empty value.
    std::string args;
    std::string message;
  } cases[] = {
      {"-x", "quip: 不明なオプション '-x' です。\n"},
      {"--bogus", "quip: 不明なオプション '--bogus' です。\n"},
      {"--s", "quip: オプション '--s' は曖昧です。候補: '--strip-tags', '--strip-comments', '--seed'\n"},
      {"--strip=1", "quip: オプション '--strip' は曖昧です。候補: '--strip-tags', '--strip-comments'\n"},
      {"-tx", "quip: 不明なオプション '-x' です。\n"},
      {"--strip-tags=1", "quip: オプション '--strip-tags' には値を付けられません。\n"},
      {"--level", "quip: オプション '--level' には値が必要です。\n"},
      {"-l", "quip: オプション '-l' には値が必要です。\n"},
      {"-l 5", "quip: 頻度レベル '5' は 0 から 4 の整数で指定してください。\n"},
      {"-l -1", "quip: 頻度レベル '-1' は 0 から 4 の整数で指定してください。\n"},
      {"--level=two", "quip: 頻度レベル 'two' は 0 から 4 の整数で指定してください。\n"},
      {"-l ''", "quip: 頻度レベル '' は 0 から 4 の整数で指定してください。\n"},
      {"-l ' 1'", "quip: 頻度レベル ' 1' は 0 から 4 の整数で指定してください。\n"},
      {"-s 4294967296", "quip: 乱数の種 '4294967296' は 0 から 4294967295 の整数で指定してください。\n"},
      {"-s -1", "quip: 乱数の種 '-1' は 0 から 4294967295 の整数で指定してください。\n"},
      {"-s 12x", "quip: 乱数の種 '12x' は 0 から 4294967295 の整数で指定してください。\n"},
      {"a b", "quip: 入力ファイルは一つだけ指定できます: 'b'\n"},
      {"-e latin1",
       "quip: 文字コード 'latin1' は auto, cp932, utf-8, euc-jp, utf-16, utf-16le, utf-16be のどれかで指定してください。\n"},
      {"--encoding", "quip: オプション '--encoding' には値が必要です。\n"},
  };
  for (const auto& c : cases) {
    // Naming an output file in each case shows that arguments are checked before anything is
    // opened: a run that got further would leave out.txt behind.
    const Outcome run = RunQuip("-o out.txt " + c.args, "text");
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.err, c.message + "詳しくは 'quip --help' を実行してください。\n") << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_FALSE(fs::exists(dir.Path() / "out.txt")) << c.args;
  }
}

TEST_F(QuipCli, HelpAndVersion) {
  // The last form holds a level outside 0 to 4 after --help, and still exits with 0: help is given
  // before the later argument is judged.
  for (const char* args : {"-h", "--help", "-t --help -l 9"}) {
    const Outcome run = RunQuip(args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_TRUE(run.out.starts_with("使い方: quip [オプション] [ファイル]\n")) << args;
    EXPECT_NE(run.out.find("--strip-comments"), std::string::npos);
    EXPECT_TRUE(run.out.ends_with("\n\nバグの報告先: <" QUIPSTER_BUG_ADDRESS ">\n")) << args;
  }
  for (const char* args : {"-V", "--version"}) {
    const Outcome run = RunQuip(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("quip 3.14\nCopyright (C) 2026 The Quipster authors\nライセンス: MIT")) << run.out;
    EXPECT_TRUE(run.out.ends_with("一切の保証はありません。\n")) << run.out;
  }
}

TEST_F(QuipCli, TransformsAFileOrStandardInputOnceLikeThePass) {
  const std::string sample = Sample();
  dir.Write("in.txt", sample);
  const std::string expected = Expected(sample, 1234, 3);
  // Without this, a program that merely copied its input could pass the comparisons below.
  ASSERT_NE(expected, sample);
  // The same bytes are both in in.txt and on standard input, so one expected text serves a named
  // file, a dash, options after the operand, and no operand at all.
  for (const char* args : {"-s 1234 -l 3 in.txt", "--seed=1234 --level=3 -", "in.txt -l3 -s1234", "-l 3 -s 1234"}) {
    const Outcome run = RunQuip(args, sample);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.err, "") << args;
    EXPECT_EQ(run.out, expected) << args;
  }
}

TEST_F(QuipCli, EveryByteIsTransformedZeroBytesIncluded) {
  // The zero bytes need explicit lengths, since a string built from a plain literal would end at
  // the first one. They stand both in the middle and at the very end, where a length taken with C
  // string functions would lose them.
  const std::string text = Sjis("です。") + std::string("\0\0", 2) + Sjis("ます。") + std::string(1, '\0');
  const Outcome run = RunQuip("-l 4 -s 5", text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Expected(text, 5, 4));
  // The replacement is 8 characters of two bytes each in CP932, hence 16 bytes.
  EXPECT_EQ(run.out.substr(0, 16), Sjis("ではありません。"));
  EXPECT_NE(run.out.find(std::string("\0\0", 2)), std::string::npos);
}

TEST_F(QuipCli, StripsAndModeFiles) {
  // One line with a tag pair around Japanese text, a line comment, a CR LF and a block comment, so
  // each strip has something to remove and the rules have something to match.
  const std::string text = "<b>" + Sjis("ます。") + "</b> // note\r\n/* x */y";
  EXPECT_EQ(RunQuip("-t -c -l 0 -s 9", text).out, Expected(text, 9, 0, true, true));
  EXPECT_EQ(RunQuip("--strip-tags -s 9", text).out, Expected(text, 9, 2, true, false));

  const std::string modePath = dir.Write("m.mode", Sjis("n テスト\r\nr ます。 まっせ。\r\n"));
  CMode mode;
  // The test loads the very file that quip is given, so both sides apply the same rules.
  ASSERT_TRUE(mode.LoadFile(modePath).ok());
  const Outcome run = RunQuip("-m m.mode -l 4 -s 1", text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Expected(text, 1, 4, false, false, mode));
  // Equality alone would also hold if neither side applied the file's rule; finding its
  // replacement rules that out.
  EXPECT_NE(run.out.find(Sjis("まっせ。")), std::string::npos);
  // The argument is four question marks, for which the built-in mode is expected. The shell quotes
  // keep it from matching file names, and the backslashes keep the compiler from seeing a trigraph
  // before the closing quote.
  EXPECT_EQ(RunQuip("-m '?\?\?\?' -l 4 -s 1", text).out, Expected(text, 1, 4));
}

// One sentence is given in two encodings, with the encoding detected, chosen rightly and chosen
// wrongly. For a wrong choice the expected bytes come from the pass with the mode converted to the
// encoding named, not from a literal. The last case begins with the UTF-8 byte order mark, which
// must come out unchanged in front of the rewritten text.
TEST_F(QuipCli, TheTextsEncodingIsDetectedOrChosenAndTheModeFollowsIt) {
  constexpr CTextEncoding kUtf8 = CTextEncoding::kUtf8;
  constexpr CTextEncoding kCp932 = CTextEncoding::kCp932;
  const std::string utf8 = "今日は晴れです。\n";
  const std::string cp932 = Sjis(utf8);
  const struct {
    std::string args;
    std::string input;
    std::string output;
  } cases[] = {
      {"-l 4", utf8, "今日は晴れではありません。\n"},
      {"-l 4", cp932, Sjis("今日は晴れではありません。\n")},
      {"-l 4 -e auto", utf8, "今日は晴れではありません。\n"},
      {"-l 4 -e UTF-8", utf8, "今日は晴れではありません。\n"},
      // Taken for what it is not, the text meets the mode's bytes nowhere.
      {"-l 4 -s 3 --encoding=cp932", utf8, ExpectedIn(kCp932, utf8, 3, 4)},
      {"-l 4 -s 3 -e utf8", cp932, ExpectedIn(kUtf8, cp932, 3, 4)},
      {"-l 4 -s 3", "\xEF\xBB\xBF" "です。", "\xEF\xBB\xBF" "ではありません。"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunQuip(c.args, c.input);
    EXPECT_EQ(run.status, 0) << c.args;
    EXPECT_EQ(run.err, "") << c.args;
    EXPECT_EQ(run.out, c.output) << c.args;
  }
}

// Every name of -e, and detection, on the same text in each encoding: the
// text is rewritten in its own bytes, UTF-16 written back with its mark.
TEST_F(QuipCli, EachEncodingIsReadAndWrittenInItsOwnBytesByEveryName) {
  const std::string text = "今日は晴れです。\n";
  const std::string rewritten = "今日は晴れではありません。\n";
  // The mark is put in front of both input and expected output; it is empty for the encodings
  // tested without one. Names differ in case and punctuation to show that neither matters in the
  // spellings listed.
  const struct {
    const char* codec;
    std::string mark;
    std::vector<std::string> names;
  } cases[] = {
      {"CP932", "", {"auto", "cp932", "shift_jis", "SJIS", "windows-31j"}},
      {"UTF-8", "", {"auto", "utf-8", "UTF8"}},
      {"EUC-JP-MS", "", {"auto", "euc-jp", "eucjp", "EUC-JP"}},
      {"UTF-16LE", "\xFF\xFE", {"auto", "utf-16", "utf-16le", "UTF-16LE", "utf-16be"}},  // the mark decides
      {"UTF-16BE", "\xFE\xFF", {"auto", "utf-16be", "utf-16"}},
  };
  for (const auto& c : cases) {
    for (const std::string& name : c.names) {
      const Outcome run = RunQuip("-l 4 -e " + name, c.mark + testing_cp932::Convert(text, "UTF-8", c.codec));
      EXPECT_EQ(run.status, 0) << c.codec << " " << name;
      EXPECT_EQ(run.err, "") << c.codec << " " << name;
      EXPECT_EQ(run.out, c.mark + testing_cp932::Convert(rewritten, "UTF-8", c.codec)) << c.codec << " " << name;
    }
  }
  // A seed gives what it gives on the UTF-8 form, the mark included.
  const std::string sample = Sample();
  // Keeps whole lines only, up to the last newline at index 400 or before. A cut at a fixed length
  // could split a two-byte character, while a newline is never the second byte of one in CP932.
  const std::string prose = sample.substr(0, sample.rfind('\n', 400) + 1);
  // The leading U+FEFF takes three bytes here and turns into the two-byte mark FF FE when the text
  // is converted to UTF-16LE. It must be part of the text the expected result is made from,
  // because the pass with this seed is compared on the marked form.
  const std::string utf8 = "\uFEFF" + testing_cp932::Convert(prose, "CP932", "UTF-8");
  const Outcome seeded = RunQuip("-s 7", testing_cp932::Convert(utf8, "UTF-8", "UTF-16LE"));
  EXPECT_EQ(seeded.out, testing_cp932::Convert(ExpectedIn(CTextEncoding::kUtf8, utf8, 7, 2), "UTF-8", "UTF-16LE"));
  // Guards the comparison above, which would also hold if the seeded pass changed nothing.
  EXPECT_NE(seeded.out, testing_cp932::Convert(utf8, "UTF-8", "UTF-16LE")) << "rewritten at all";

  // UTF-16 without a mark, in the byte order named; zero units and all.
  const std::string be = testing_cp932::Convert(std::string("です。\0です。", 19), "UTF-8", "UTF-16BE");
  const Outcome unmarked = RunQuip("-l 4 -e utf-16be -o out.txt", be);
  EXPECT_EQ(unmarked.status, 0);
  // Eight characters of 3 bytes on either side of the zero, so 24 + 1 + 24 = 49 bytes before
  // conversion. No mark is expected, as the input had none.
  EXPECT_EQ(CTempDir::Read(dir.Path() / "out.txt"),
            testing_cp932::Convert(std::string("ではありません。\0ではありません。", 49), "UTF-8", "UTF-16BE"));
}

TEST_F(QuipCli, ATextNoEncodingReadsIsSaidAndRewrittenAsShiftJis) {
  // The Japanese part is valid CP932, but the final byte 0xFF makes the text as a whole fit none
  // of the encodings.
  const std::string text = Sjis("です。") + "\xFF";
  dir.Write("in.txt", text);
  const Outcome detected = RunQuip("-l 4 in.txt");
  // Failing to detect the encoding is only a warning: the run succeeds, the rules still apply, and
  // the odd byte passes through unchanged.
  EXPECT_EQ(detected.status, 0);
  EXPECT_EQ(detected.err, "quip: in.txt: 文字コードを判別できませんでした\n");
  EXPECT_EQ(detected.out, Sjis("ではありません。") + "\xFF");
  const Outcome chosen = RunQuip("-l 4 -e cp932", text);
  // With the encoding named there is nothing to detect, so the same bytes bring no message.
  EXPECT_EQ(chosen.err, "");
  EXPECT_EQ(chosen.out, Sjis("ではありません。") + "\xFF");
}

TEST_F(QuipCli, Utf16WithAUnitThatIsNoCharacterIsRefusedAndNothingWritten) {
  // In units: the mark FF FE, the letter a, and 00 DC, which is U+DC00, a low surrogate with no
  // high one before it. It starts at the fifth byte counted from 1 with the mark included, as the
  // message says. The literal is split because the letter a would otherwise be read as another
  // digit of the \xFE escape.
  dir.Write("bad.txt", std::string("\xFF\xFE" "a\0\x00\xDC", 6));
  const Outcome run = RunQuip("bad.txt -o out.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quip: 'bad.txt' は UTF-16 として読めません（5 バイト目が文字になりません: "
            "対のないサロゲートか、半端なバイトです）。\n");
  EXPECT_FALSE(fs::exists(dir.Path() / "out.txt"));
}

TEST_F(QuipCli, AUtf8ModeFileWorksOnBothKindsOfTextLeavingOutWhatCp932Lacks) {
  dir.Write("m.mode", "n なにわ\nr です。 やで。\nb 😀 ！\nr 晴れ 快晴😀\n");
  // (The byte after a change is passed over: spaces keep the rules apart.)
  const Outcome onUtf8 = RunQuip("-m m.mode -l 4 -s 1", "晴れ あれです。 😀");
  EXPECT_EQ(onUtf8.status, 0);
  EXPECT_EQ(onUtf8.err, "");
  // All three rules apply. The emoji that the first rule writes gets no ！ in front of it, unlike
  // the one in the input: text put in by a rule is not matched again.
  EXPECT_EQ(onUtf8.out, "快晴😀 あれやで。 ！😀");
  const Outcome onCp932 = RunQuip("-m m.mode -l 4 -s 1", Sjis("晴れ あれです。"));
  EXPECT_EQ(onCp932.status, 0);
  EXPECT_EQ(onCp932.err, "quip: m.mode: 第3行、第4行の規則は Shift_JIS の文字にできないため使いません。\n");
  EXPECT_EQ(onCp932.out, Sjis("晴れ あれやで。"));
}

TEST_F(QuipCli, MessagesAreWrittenInTheLocalesCharset) {
  // A Japanese locale in EUC-JP of the test's own, where the system has the
  // sources for one.
  const fs::path locales = dir.Path() / "locales";
  fs::create_directory(locales);
  const std::string make = "localedef -i ja_JP -f EUC-JP '" + (locales / "ja_JP.eucJP").string() + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make ja_JP.eucJP here";
  // Set only in the environment of quip. The test's own process keeps its locale, so the other
  // tests are not affected.
  const std::string environment = "LOCPATH='" + locales.string() + "' LC_ALL=ja_JP.eucJP";
  const Outcome run = RunQuip("-l 9", "", environment + " ");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, testing_cp932::Convert("quip: 頻度レベル '9' は 0 から 4 の整数で指定してください。\n"
                                            "詳しくは 'quip --help' を実行してください。\n",
                                            "UTF-8", "EUC-JP"));
  // Bytes that are no UTF-8, such as a file name in the locale's charset,
  // go out as they are.
  const std::string eucName = testing_cp932::Convert("日記.txt", "UTF-8", "EUC-JP");
  // The name is already in EUC-JP, so the expected message is converted in two pieces around it;
  // converting the whole as UTF-8 would trip over the name's bytes.
  const Outcome missing = RunQuip("'" + eucName + "'", "", environment + " ");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, testing_cp932::Convert("quip: '", "UTF-8", "EUC-JP") + eucName +
                             testing_cp932::Convert("' を読み込めません: そのようなファイルやディレクトリはありません\n",
                                                    "UTF-8", "EUC-JP"));
}

TEST_F(QuipCli, ShiftJisTextsAreRewrittenAsTheModelDoesThem) {
  // The cases of the differential test, through mode files and the program.
  pass_model::CCaseRandom rng(0x51A7E5C0FFEEull ^ 5);
  // Counts the cases really compared, as the loop skips some. The generator has a fixed seed, so
  // the same cases come up in every run.
  int compared = 0;
  for (int i = 0; i < 150; ++i) {
    pass_model::PassCase c = pass_model::RandomPassCase(rng);
    std::string file;
    for (const pass_model::ModelRule& rule : c.rules) {
      for (const pass_model::ModelAlternative& alternative : rule.alternatives) {
        // Picks the mode file's letter by the number of the action: 0 gives r, 1 gives b, 2 gives
        // a and 3 gives d. The clamp keeps a number outside that range from indexing past the
        // letters.
        const char kind = "rbad"[std::clamp(alternative.action, 0, 3)];
        // A pattern that is a single space is written as three: the separator, the pattern and the
        // separator again. Each alternative gets a line of its own, repeating the pattern.
        file += std::string(1, kind) + (rule.pattern == " " ? "   " : " " + rule.pattern + " ") + alternative.text + "\n";
      }
    }
    CMode mode;
    // Random bytes may make a file that does not load, or one taken for another encoding than
    // CP932. Such a case says nothing about the Shift_JIS pass and is skipped.
    if (!mode.LoadFile(dir.Write("case.mode", file)).ok() || mode.GetEncoding() != CTextEncoding::kCp932) continue;
    // The model works from the rules as the file was read, not as they were generated, so a
    // difference between the two does not count as one of the pass.
    c.rules = pass_model::RulesOf(mode);
    // The generator may give levels that the command line refuses.
    c.level = std::clamp(c.level, 0, 4);
    // A copy, because the model rewrites its text in place and c.text is still needed for the
    // input file and the failure message.
    std::string model = c.text;
    CNoProgress progress;
    pass_model::ModelTransformText(model, c.rules, c.level, c.stripTags, c.stripComments, progress, c.seed, nullptr);
    dir.Write("case.txt", c.text);
    // The encoding is named because detection could take random bytes for something else.
    const std::string args = "-e cp932 -m case.mode -s " + std::to_string(c.seed) + " -l " + std::to_string(c.level) +
                             (c.stripTags ? " -t" : "") + (c.stripComments ? " -c" : "") + " case.txt";
    const Outcome run = RunQuip(args);
    ASSERT_EQ(run.status, 0) << args;
    ASSERT_EQ(run.out, model) << "case " << i << ": " << args << "\nmode file " << pass_model::Hex(file) << "\ntext "
                              << pass_model::Hex(c.text);
    ++compared;
  }
  // Makes sure that skipping has not emptied the test: more than 100 of the 150 cases must have
  // been compared.
  EXPECT_GT(compared, 100);
}

TEST_F(QuipCli, ModeFileErrorsExitWith2NamingTheFile) {
  // The third line begins with a capital R, which is no action; the message gives its number and
  // quotes the line without its CR LF.
  dir.Write("bad.mode", "n fine\r\nr ok yes\r\nR bad line\r\n");
  fs::create_directory(dir.Path() / "folder");
  const struct {
    std::string mode;
    std::string message;
  } cases[] = {
      {"missing.mode", "quip: モードファイル 'missing.mode' を開けません: そのようなファイルやディレクトリはありません\n"},
      {"folder", "quip: モードファイル 'folder' を開けません: ディレクトリです\n"},
      {"bad.mode", "quip: bad.mode: 第3行で読み込みエラーが起きました。\nquip: bad.mode: 「R bad line」\n"},
      {"/dev/zero", "quip: モードファイル '/dev/zero' は読み込めません: ファイルではなく装置です\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunQuip("-m " + c.mode + " -o out.txt", "text");
    // A bad mode file counts as a usage error with status 2, while an input or output that fails
    // gives status 1.
    EXPECT_EQ(run.status, 2) << c.mode;
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(fs::exists(dir.Path() / "out.txt"));
  }
}

// Redirections in the arguments override the runner's own, so standard output can be a full device
// or closed altogether. Help and version output are held to the same rule: text that could not be
// written is an error, not a success.
TEST_F(QuipCli, InputAndOutputErrorsExitWith1) {
  fs::create_directory(dir.Path() / "folder");
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"missing.txt", "quip: 'missing.txt' を読み込めません: そのようなファイルやディレクトリはありません\n"},
      {"folder", "quip: 'folder' を読み込めません: ディレクトリです\n"},
      {"-o /dev/full", "quip: '/dev/full' に書き込めません: ディスクに空きがありません\n"},
      {"-o folder", "quip: 'folder' に書き込めません: ディレクトリです\n"},
      {"-o nowhere/out.txt", "quip: 'nowhere/out.txt' に書き込めません: そのようなファイルやディレクトリはありません\n"},
      {"> /dev/full", "quip: 標準出力 に書き込めません: ディスクに空きがありません\n"},
      {">&-", "quip: 標準出力 に書き込めません: ファイル記述子が無効です\n"},
      {"--help > /dev/full", "quip: 標準出力 に書き込めません: ディスクに空きがありません\n"},
      {"--version >&-", "quip: 標準出力 に書き込めません: ファイル記述子が無効です\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunQuip(c.args, "text");
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, c.message) << c.args;
  }
}

TEST_F(QuipCli, OutputReplacesAFileOnlyWhenTheResultIsWhole) {
  // The text matches no rule, so the result equals the input. At 300000 bytes it is far above the
  // limit of 16 blocks set below, whichever block size the shell uses. That limit normally kills
  // the writer with a signal; the trap makes quip inherit the signal as ignored, so the write
  // returns an error that it can report.
  const std::string text(300000, 'x');
  const std::string old = "the old file, kept whole";
  const std::string out = dir.Write("out.txt", old);
  // A mode that a newly made file would not get by itself, so the check at the end shows that it
  // was carried over to the replacement.
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);

  // A file size limit makes the write fail halfway.
  const Outcome failed = RunQuip("-s 1 -o out.txt", text, "ulimit -f 16; trap '' XFSZ;");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "quip: 'out.txt' に書き込めません: ファイルが大きすぎます\n");
  EXPECT_EQ(CTempDir::Read(out), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 4)
      << "no temporary file is left (out.txt and the three of the runner)";

  const Outcome run = RunQuip("-s 1 -o out.txt", text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(CTempDir::Read(out), text);
  EXPECT_EQ(fs::status(out).permissions(), static_cast<fs::perms>(0640));
}

// Only a bare dash means standard output; with a directory in front of it the same character is an
// ordinary file name.
TEST_F(QuipCli, ADashForTheOutputIsStandardOutputAndADotSlashDashAFile) {
  const std::string sample = Sample();
  dir.Write("in.txt", sample);
  const std::string expected = Expected(sample, 5);
  const Outcome dash = RunQuip("-s 5 -o - in.txt");
  EXPECT_EQ(dash.status, 0);
  EXPECT_EQ(dash.out, expected);
  EXPECT_FALSE(fs::exists(dir.Path() / "-"));

  const Outcome file = RunQuip("-s 5 -o ./- in.txt");
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(CTempDir::Read(dir.Path() / "-"), expected);
}

#ifdef QUIP_FAULT_SHIM
// The prelude that runs quip with the fault shim set by `settings` (see
// fault_shim.c).
std::string WithFaults(const std::string& settings) { return "LD_PRELOAD='" QUIP_FAULT_SHIM "' " + settings; }
// For a test in which only some cases need the shim: it can leave those out and still run the
// rest.
constexpr bool kFaultShim = true;
#define REQUIRE_FAULT_SHIM()
#else
std::string WithFaults(const std::string&) { return ""; }
constexpr bool kFaultShim = false;
// Has to be a macro used in the test body itself: GTEST_SKIP returns from the function it stands
// in, so inside a helper it would not end the test.
#define REQUIRE_FAULT_SHIM() GTEST_SKIP() << "built without the fault shim (the sanitizers' runtime must come first)"
#endif

// Tells how a file was written: a rename puts a new inode under the name, while writing in place
// keeps the old one. Gives 0 where the file cannot be examined.
ino_t InodeOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(QuipCli, AFailingCallWhileWritingTheOutputLeavesTheOldFileOrSaysItIsDamaged) {
  REQUIRE_FAULT_SHIM();
  std::string input;
  while (input.size() < 300000) input += Sample();
  dir.Write("in.txt", input);
  const std::string expected = Expected(input, 1);
  const std::string old = "the old text, kept whole";
  const std::string eio = "入出力エラーが発生しました";
  const std::string enospc = "ディスクに空きがありません";
  // What the target holds after the run. kOld: untouched, with an error. kNew: the whole result
  // and status 0. kDamaged: partly or wholly overwritten in place, which the message must say in
  // an added sentence. A damaged file can come only from the in-place path; when a temporary file
  // is renamed over the target, every failure leaves the old one.
  enum class After { kOld, kNew, kDamaged };
  const struct {
    const char* what;
    std::string name;
    // Replacing such a file by rename would leave the second name with the old text, so the two
    // would no longer be one file.
    bool linked;  // the file has a second name, so it is written in place
    // Errors default to EIO; 28 is ENOSPC on Linux, which is why that case expects the other
    // reason. The 255-character name leaves no room to add anything to it for a temporary file.
    // Failing the first write in place expects the old text, so the file may not be emptied before
    // that write.
    std::string faults;
    After after;
    std::string reason;
  } cases[] = {
      {"the first write", "out.txt", false, "QUIP_FAULT=write", After::kOld, eio},
      {"a write part way", "out.txt", false, "QUIP_FAULT=write QUIP_FAULT_BYTE=100000 QUIP_FAULT_ERRNO=28", After::kOld,
       enospc},
      {"the flush", "out.txt", false, "QUIP_FAULT=fsync", After::kOld, eio},
      {"the close", "out.txt", false, "QUIP_FAULT=close", After::kOld, eio},
      {"the rename", "out.txt", false, "QUIP_FAULT=rename", After::kOld, eio},
      {"a write part way, the longest name", std::string(255, 'n'), false, "QUIP_FAULT=write QUIP_FAULT_BYTE=100000",
       After::kOld, eio},
      {"short and interrupted writes", "out.txt", false, "QUIP_SHORT_WRITES=4093 QUIP_EINTR_WRITES=1", After::kNew, ""},
      {"in place, the first write", "out.txt", true, "QUIP_FAULT=write", After::kOld, eio},
      {"in place, a write part way", "out.txt", true, "QUIP_FAULT=write QUIP_FAULT_BYTE=100000", After::kDamaged, eio},
      {"in place, the flush", "out.txt", true, "QUIP_FAULT=fsync", After::kDamaged, eio},
      {"in place, short and interrupted writes", "out.txt", true, "QUIP_SHORT_WRITES=4093 QUIP_EINTR_WRITES=1",
       After::kNew, ""},
  };
  for (const auto& c : cases) {
    const fs::path folder = dir.Path() / "out";
    // Starting from an empty folder apart from the runner's files lets the entry count at the end
    // show any temporary file left behind.
    fs::remove_all(folder);
    fs::create_directory(folder);
    const fs::path target = folder / c.name;
    dir.Write("out/" + c.name, old);
    if (c.linked) fs::create_hard_link(target, folder / "twin");
    const ino_t before = InodeOf(target);

    const Outcome run = RunQuip("-s 1 -o 'out/" + c.name + "' in.txt", "", WithFaults(c.faults));
    const std::string named = "quip: 'out/" + c.name + "' に書き込めません: " + c.reason;
    const std::string bytes = CTempDir::Read(target);
    switch (c.after) {
      case After::kOld:
        EXPECT_EQ(run.err, named + "\n") << c.what;
        // Compared inside EXPECT_TRUE so that a failure prints the case's name and not hundreds of
        // kilobytes.
        EXPECT_TRUE(bytes == old) << c.what << ": the old file byte for byte";
        EXPECT_EQ(InodeOf(target), before) << c.what;
        break;
      case After::kNew:
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_TRUE(bytes == expected) << c.what;
        // The inode must be the same exactly when the file is linked.
        EXPECT_EQ(InodeOf(target) == before, c.linked) << c.what << ": replaced unless linked";
        break;
      case After::kDamaged:
        EXPECT_EQ(run.err, named + "。'out/" + c.name + "' は途中まで書き換えられ、壊れています。\n") << c.what;
        // The shim lets 100000 bytes through before the write fails, so at least that much of the
        // new text is there. Where only the flush fails the whole text has been written, and the
        // check holds as well.
        EXPECT_TRUE(bytes.starts_with(expected.substr(0, 100000))) << c.what << ": rewritten in place";
        break;
    }
    EXPECT_EQ(run.status, c.after == After::kNew ? 0 : 1) << c.what;
    // Just the target, or the target and its twin.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), c.linked ? 2 : 1)
        << c.what << ": no temporary file is left";
  }
}

// The file's access control list beyond its mode; nothing where it has none.
std::optional<std::string> AccessList(const fs::path& path) {
  char list[1024];
  // Also gives nothing where the file system has no such attribute or the list is longer than the
  // buffer, since the call fails then too.
  const ssize_t size = ::getxattr(path.c_str(), "system.posix_acl_access", list, sizeof list);
  if (size < 0) return std::nullopt;
  return std::string(list, static_cast<std::size_t>(size));
}

TEST_F(QuipCli, AFileWhoseAccessListTheNewOneCannotGetIsRewrittenInPlace) {
  REQUIRE_FAULT_SHIM();
  const std::string out = dir.Write("out.txt", "old");
  // Starting from 0600 makes the later group bits come from the access list alone.
  ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
  const int status = std::system(("setfacl -m u:65534:rw '" + out + "' 2>/dev/null").c_str());
  // The shell gives 127 when it finds no such command. That fails the test, as the machine lacks a
  // tool it needs; another failure means the file system refuses lists, and the test is skipped.
  ASSERT_NE(WEXITSTATUS(status), 127) << "setfacl is missing (Debian's acl package)";
  if (status != 0) GTEST_SKIP() << "the file system keeps no access control lists";
  const std::optional<std::string> list = AccessList(out);
  ASSERT_TRUE(list);
  const ino_t before = InodeOf(out);

  const std::string sample = Sample();
  // Count 0 makes every fsetxattr call fail, so no new file can be given the list. The run must
  // still succeed, by writing into the old file instead.
  const Outcome run = RunQuip("-s 3 -o out.txt", sample,
                              WithFaults("QUIP_FAULT=fsetxattr QUIP_FAULT_AT=0 QUIP_FAULT_ERRNO=" + std::to_string(EPERM)));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(CTempDir::Read(out), Expected(sample, 3));
  EXPECT_EQ(InodeOf(out), before) << "written in place";
  EXPECT_EQ(AccessList(out), list);
  // With an access list the group bits show its mask, and granting rw to one more user raises that
  // to rw: 0600 reads as 0660.
  EXPECT_EQ(fs::status(out).permissions(), static_cast<fs::perms>(0660));
}

// Another user's file that we may write: a new file would be ours, and the
// old mode's group bits would go to our group.
TEST_F(QuipCli, AFileWhoseOwnerTheNewOneCannotGetIsRewrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to run quip as another user";
  // The other user may create files here, so an output written in place is not explained by a
  // folder closed to that user.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string out = dir.Write("out.txt", "old");
  ASSERT_EQ(::chmod(out.c_str(), 0666), 0);
  ASSERT_EQ(::chown(out.c_str(), 0, 0), 0);
  const ino_t before = InodeOf(out);

  const std::string sample = Sample();
  dir.Write("in.txt", sample);
  // Read by quip after it has changed user, so others must be allowed to read it. The runner's own
  // redirections are opened by the shell while still the superuser.
  ASSERT_EQ(::chmod((dir.Path() / "in.txt").c_str(), 0644), 0);
  const Outcome run = RunQuip("-s 3 -o out.txt in.txt", "", "setpriv --reuid=65534 --regid=65534 --clear-groups");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(CTempDir::Read(out), Expected(sample, 3));
  EXPECT_EQ(InodeOf(out), before) << "written in place";
  // In-place writing must leave owner, group and all mode bits as they were.
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_gid, 0u);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
}

TEST_F(QuipCli, AnInputCutShortWhileItIsReadWritesNothing) {
  REQUIRE_FAULT_SHIM();
  const struct {
    std::string args;
    std::string input;
  } cases[] = {
      {"-s 1 -o out.txt in.txt", "'in.txt'"},
      {"-s 1 -t -o out.txt in.txt", "'in.txt'"},
      {"-s 1 in.txt", "'in.txt'"},
      {"-s 1 -o out.txt < in.txt", "標準入力"},
  };
  for (const auto& c : cases) {
    // Under a megabyte, so read rather than mapped; cut after the first read.
    dir.Write("in.txt", Sample());
    // Both files are written afresh for each case, as the shim has cut the input in the case
    // before.
    const std::string out = dir.Write("out.txt", "old");
    const Outcome run = RunQuip(c.args, "", WithFaults("QUIP_TRUNCATE=in.txt QUIP_TRUNCATE_TO=10"));
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, "quip: " + c.input + " が読み込み中に短くなりました。何も書き込んでいません。\n") << c.args;
    // Standard output must be empty too, so the shortening has to be noticed before the first byte
    // is written and not once the end is reached.
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_EQ(CTempDir::Read(out), "old") << c.args;
  }
}

TEST_F(QuipCli, APipeGivesWhatItsTextInAFileGives) {
  const std::string sample = Sample();
  // Grown to at least 3 MiB by repeating the sample.
  std::string large;
  while (large.size() < (std::size_t{3} << 20)) large += sample;  // past the first pieces it is read into
  dir.Write("big.txt", large);
  dir.Write("small.txt", sample);
  dir.Write("empty.txt", "");
  // An empty pipe is a valid input: it gives an empty output and status 0, with or without a
  // strip.
  const struct {
    std::string source;
    std::string args;
    std::string expected;
  } cases[] = {
      {"cat big.txt", "-s 21 -l 4", Expected(large, 21, 4)},
      {"cat big.txt", "-s 21 -l 4 -t -c", Expected(large, 21, 4, true, true)},
      {"cat small.txt", "-s 3", Expected(sample, 3)},
      {"cat empty.txt", "-s 3", ""},
      {"cat empty.txt", "-s 3 -t", ""},
  };
  for (const auto& c : cases) {
    const Outcome run = RunQuipOnPipe(c.args, c.source);
    EXPECT_EQ(run.status, 0) << c.source << " | quip " << c.args;
    EXPECT_EQ(run.err, "") << c.source << " | quip " << c.args;
    EXPECT_TRUE(run.out == c.expected) << c.source << " | quip " << c.args;
  }
  // A file with another name is rewritten in place, from the text whole.
  dir.Write("linked.txt", "old");
  // Reading the result through the twin shows that both names still lead to the same file.
  fs::create_hard_link(dir.Path() / "linked.txt", dir.Path() / "twin.txt");
  EXPECT_EQ(RunQuipOnPipe("-s 21 -l 4 -o linked.txt", "cat big.txt").status, 0);
  EXPECT_TRUE(CTempDir::Read(dir.Path() / "twin.txt") == Expected(large, 21, 4));
}

TEST_F(QuipCli, AFailedReadOrMemoryRunningOutWhileAPipeIsReadWritesNothing) {
  dir.Write("in.txt", Sample());
  const struct {
    const char* what;
    // The fault shim and the address space limit are not available in every build, and then the
    // case cannot be set up; WithFaults gives an empty prelude without the shim, so the run would
    // simply succeed.
    bool possible;
    // The first read brings text and the second fails, so quip already holds part of the input
    // when the error comes. In the other case the pipe offers 300000000 bytes while the limit is
    // 100000 KiB, about 102 million bytes.
    std::string source;
    std::string prelude;
    std::string message;
  } cases[] = {
      {"a read after text came", kFaultShim, "cat in.txt", WithFaults("QUIP_FAULT=read QUIP_FAULT_AT=2"),
       "quip: 標準入力 を読み込めません: 入出力エラーが発生しました\n"},
      {"more text than memory", CAddressSpaceLimit::Possible(), "head -c 300000000 /dev/zero", "ulimit -v 100000;",
       "quip: メモリが足りません。\n"},
  };
  for (const auto& c : cases) {
    if (!c.possible) continue;  // not under the sanitizers
    // To standard output, to a file, and to a file with a strip: none of them may write anything
    // from a text read only in part.
    for (const char* args : {"-s 1", "-s 1 -o out.txt", "-s 1 -t -o out.txt"}) {
      const std::string out = dir.Write("out.txt", "old");
      const Outcome run = RunQuipOnPipe(args, c.source, c.prelude);
      EXPECT_EQ(run.status, 1) << c.what << ", " << args;
      EXPECT_EQ(run.err, c.message) << c.what << ", " << args;
      EXPECT_EQ(run.out, "") << c.what << ", " << args;
      EXPECT_EQ(CTempDir::Read(out), "old") << c.what << ", " << args;
    }
  }
}

// Starts quip in `folder` with `input` as its standard input; its output
// goes nowhere.
pid_t StartQuip(const fs::path& folder, const std::string& input, const std::vector<std::string>& args) {
  // Started without a shell, so that the returned number is quip's own and a signal sent to it
  // reaches quip directly. A failed fork returns -1 to the caller, which has to check for it.
  const pid_t child = ::fork();
  if (child != 0) return child;
  // The child leaves with _exit whenever a step fails, so it never returns into the test program
  // or runs its exit handlers. `input` is opened after the change of folder, so callers pass an
  // absolute path.
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  const int in = ::open(input.c_str(), O_RDONLY);
  const int null = ::open("/dev/null", O_WRONLY);
  if (in < 0 || null < 0 || ::dup2(in, 0) < 0 || ::dup2(null, 1) < 0) ::_exit(126);
  // execv wants pointers to non-const characters and a null pointer at the end. The strings belong
  // to `args`, which outlives the call.
  std::vector<char*> argv{const_cast<char*>(QUIP_PROGRAM)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(QUIP_PROGRAM, argv.data());
  ::_exit(127);
}

TEST_F(QuipCli, ASignalWhileWritingTheOutputRemovesTheTemporaryFile) {
  // Large enough that writing it takes far longer than noticing its start.
  const std::string input = (dir.Path() / ".big").string();
  // 64 MiB. The unnamed stream is destroyed at the end of the statement, which flushes and closes
  // the file before quip is started.
  std::ofstream(input, std::ios::binary) << std::string(64 << 20, 'x');
  const fs::path folder = dir.Path() / "out";
  fs::create_directory(folder);
  const std::string out = dir.Write("out/out.txt", "old");

  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // The watch is set up before quip starts, as a file created earlier would bring no event.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
    const pid_t quip = StartQuip(folder, input, {"-l", "0", "-s", "1", "-o", "out.txt"});
    ASSERT_GT(quip, 0);
    // Room for one event with the longest possible name and its final zero; read refuses a buffer
    // too small for the next event.
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    pollfd ready{watch, POLLIN, 0};
    // Waits until quip creates its temporary file, so the signal lands while the output is being
    // written. The 30 seconds keep the test from hanging if nothing is created.
    const bool created = ::poll(&ready, 1, 30000) == 1 && ::read(watch, event, sizeof event) > 0;
    ::kill(quip, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(quip, &status, 0), quip);
    ::close(watch);
    EXPECT_TRUE(created) << signal;
    // Quip must die of the signal itself, not exit with a status after cleaning up, so that a
    // calling shell sees the interruption.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": ended by the signal";
    // Only out.txt may remain, still with its old text.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << signal;
    EXPECT_EQ(CTempDir::Read(out), "old") << signal;
  }
}

TEST_F(QuipCli, TheNextOutputToAFileRemovesTheTemporaryFileThatAKilledRunLeft) {
  const std::string input = (dir.Path() / ".big").string();
  std::ofstream(input, std::ios::binary) << std::string(64 << 20, 'x');
  const fs::path folder = dir.Path() / "out";
  fs::create_directory(folder);
  dir.Write("out/out.txt", "old");
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  const pid_t quip = StartQuip(folder, input, {"-l", "0", "-s", "1", "-o", "out.txt"});
  ASSERT_GT(quip, 0);
  alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
  pollfd ready{watch, POLLIN, 0};
  const bool created = ::poll(&ready, 1, 30000) == 1 && ::read(watch, event, sizeof event) > 0;
  ::kill(quip, SIGKILL);
  // SIGKILL cannot be caught, so quip gets no chance to clean up, and its temporary file is left
  // for the runs below.
  ASSERT_EQ(::waitpid(quip, nullptr, 0), quip);
  ::close(watch);
  ASSERT_TRUE(created);

  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != "out.txt") left.push_back(entry.path());
  }
  // Exactly one leftover is expected; everything after this works on that file.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].filename().string().starts_with(".out.txt.quip-tmp-")) << left[0];
  // Kept while it may still be a writer's; gone once it is a minute old.
  EXPECT_EQ(RunQuip("-o out/out.txt", "new").status, 0);
  // The leftover is only seconds old at this point, and for all the second run knows, another quip
  // is still writing it.
  EXPECT_TRUE(fs::exists(left[0]));
  // Setting the time back two minutes stands for waiting past the one-minute limit.
  fs::last_write_time(left[0], fs::file_time_type::clock::now() - std::chrono::minutes(2));
  EXPECT_EQ(RunQuip("-o out/out.txt", "newer").status, 0);
  EXPECT_FALSE(fs::exists(left[0]));
  EXPECT_EQ(CTempDir::Read(folder / "out.txt"), "newer");
}

TEST_F(QuipCli, OutputThroughLinksDevicesAndOverTheInput) {
  const std::string sample = Sample();
  const std::string expected = Expected(sample, 77);
  const std::string target = dir.Write("target.txt", "old");
  fs::create_symlink("target.txt", dir.Path() / "link.txt");
  EXPECT_EQ(RunQuip("-s 77 -o link.txt", sample).status, 0);
  // The link itself must survive and the text land in the file it points to; a rename over the
  // link's name would have replaced the link with a plain file.
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.txt"));
  EXPECT_EQ(CTempDir::Read(target), expected);

  EXPECT_EQ(RunQuip("-s 77 -o /dev/null", sample).status, 0);
  // A device has to be written to, not replaced: run as the superuser, a rename would turn
  // /dev/null into an ordinary file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  const std::string same = dir.Write("same.txt", sample);
  // Input and output are the same file, which works only if the text is read in full, or kept
  // readable, before the name gets its new contents.
  EXPECT_EQ(RunQuip("-s 77 -o same.txt same.txt").status, 0);
  EXPECT_EQ(CTempDir::Read(same), expected);

  EXPECT_EQ(RunQuip("-s 77 -o new.txt", sample, "umask 022;").status, 0);
  // A new file follows the umask like any other: 0666 without the bits of 022 is 0644.
  EXPECT_EQ(fs::status(dir.Path() / "new.txt").permissions(), static_cast<fs::perms>(0644));
}

// Past a megabyte a file is mapped rather than read: the same bytes come
// out, also when the output replaces the input or is written in place.
// (Compared with ==, so that a failure does not print megabytes.)
TEST_F(QuipCli, LargeInputsGiveTheSameResultAsSmallOnes) {
  // Repeated below to at least 1.5 MiB (3 × 2^19 bytes), which is past the size where mapping
  // begins.
  const std::string sample = Sample();
  std::string large;
  while (large.size() < (std::size_t{3} << 19)) large += sample;
  const std::string expected = Expected(large, 21, 4);
  dir.Write("big.txt", large);
  // The file by name, the same file redirected to standard input, and the runner's .stdin with the
  // same bytes.
  for (const char* args : {"-s 21 -l 4 big.txt", "-s 21 -l 4 - <big.txt", "-s 21 -l 4"}) {
    const Outcome run = RunQuip(args, large);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.err, "") << args;
    EXPECT_TRUE(run.out == expected) << args;
  }
  EXPECT_EQ(RunQuip("-s 21 -l 4 -o big.txt big.txt").status, 0);
  EXPECT_TRUE(CTempDir::Read(dir.Path() / "big.txt") == expected);

  // Standard output over the input itself, not cut first: what is written
  // must not be read back as input.
  dir.Write("over.txt", large);
  // `1<>` opens the file without emptying it, so a shorter result would leave a tail of the old
  // text and the comparison would mean nothing. A longer one also makes the writing overtake the
  // input, which shows whether written bytes are read back.
  ASSERT_GT(expected.size(), large.size());
  EXPECT_EQ(RunQuip("-s 21 -l 4 over.txt 1<>over.txt").status, 0);
  EXPECT_TRUE(CTempDir::Read(dir.Path() / "over.txt") == expected);

  dir.Write("linked.txt", large);
  fs::create_hard_link(dir.Path() / "linked.txt", dir.Path() / "twin.txt");
  EXPECT_EQ(RunQuip("-s 21 -l 4 -o linked.txt linked.txt").status, 0);
  EXPECT_TRUE(CTempDir::Read(dir.Path() / "twin.txt") == expected);
}

// The strips run on the pieces as they are written, also from a mapped
// input: the bytes of the whole pass come out through standard output and
// a new file, and through a file rewritten in place, which gets them whole.
TEST_F(QuipCli, TheStripsGiveTheWholePassesResultWhereverItGoes) {
  const std::string sample = Sample();
  std::string large;
  while (large.size() < (std::size_t{3} << 19)) {
    // Each round puts the sample between tags, in a block comment and after a line comment, so
    // strips begin and end at many places relative to the pieces being written.
    large += "<p class=\"entry\">" + sample + "</p>\r\n/* " + sample + " */ x; // " + sample.substr(0, 300) + "\r\n";
  }
  large += "<p " + sample + "/* " + sample;  // a tag and a comment that never close
  dir.Write("big.txt", large);
  for (const char* strips : {"-t", "-c", "-t -c"}) {
    const std::string options = std::string("-s 13 -l 4 ") + strips;
    // Works on the whole option string because none of the fixed options before the strips holds a
    // t or a c.
    const bool tags = options.find('t') != std::string::npos;
    const bool comments = options.find('c') != std::string::npos;
    const std::string expected = Expected(large, 13, 4, tags, comments);
    for (const std::string& args : {options + " big.txt", options + " < big.txt", options + " -o out.txt big.txt"}) {
      // A result left by the round before must not be taken for this one's.
      fs::remove(dir.Path() / "out.txt");
      const Outcome run = RunQuip(args);
      EXPECT_EQ(run.status, 0) << args;
      EXPECT_EQ(run.err, "") << args;
      const bool toFile = args.find("-o") != std::string::npos;
      EXPECT_TRUE((toFile ? CTempDir::Read(dir.Path() / "out.txt") : run.out) == expected) << args;
    }
    dir.Write("linked.txt", large);
    // The twin of the round before has to go first, as creating a link under an existing name
    // throws.
    fs::remove(dir.Path() / "twin.txt");
    fs::create_hard_link(dir.Path() / "linked.txt", dir.Path() / "twin.txt");
    EXPECT_EQ(RunQuip(options + " -o linked.txt linked.txt").status, 0) << strips;
    EXPECT_TRUE(CTempDir::Read(dir.Path() / "twin.txt") == expected) << strips << ": in place";
  }
}

TEST_F(QuipCli, WithoutASeedThePassIsSeededWithTheTime) {
  const std::string sample = Sample();
  Outcome run;
  std::time_t before;
  // Repeats until the clock shows the same second before and after the run. Only then is the seed
  // known; a run that crosses into the next second may have used either.
  do {
    before = std::time(nullptr);
    run = RunQuip("", sample);
  } while (std::time(nullptr) != before);
  EXPECT_EQ(run.out, Expected(sample, static_cast<std::uint32_t>(before)));
}

}  // namespace

// A mode of every action, an empty replacement first, on lines 2 to 6.
constexpr const char* kEveryActionMode = "n テスト\nr x \nr です でし\nb 猫 黒い\na 犬 \"\\\nd ! \n";

// The report of that mode on "です\r\n猫と犬 !!\rxです", offsets aside:
// lines and columns are the same in both encodings.
std::string EveryActionReport(const std::vector<int>& offsets) {
  const char* const lines[] = {
      R"(, "line": 1, "column": 1, "action": "replace", "pattern": "です", "text": "でし", "mode_line": 3})",
      R"(, "line": 2, "column": 1, "action": "before", "pattern": "猫", "text": "黒い", "mode_line": 4})",
      R"(, "line": 2, "column": 3, "action": "after", "pattern": "犬", "text": "\"\\", "mode_line": 5})",
      R"(, "line": 2, "column": 5, "action": "delete", "pattern": "!", "text": "", "mode_line": 6})",
      R"(, "line": 2, "column": 6, "action": "delete", "pattern": "!", "text": "", "mode_line": 6})",
      R"(, "line": 3, "column": 1, "action": "replace", "pattern": "x", "text": "", "mode_line": 2})",
      R"(, "line": 3, "column": 2, "action": "replace", "pattern": "です", "text": "でし", "mode_line": 3})",
  };
  std::string report;
  // Takes one offset for each line above, so at most seven may be given.
  for (std::size_t i = 0; i < offsets.size(); ++i)
    report += "{\"offset\": " + std::to_string(offsets[i]) + lines[i] + "\n";
  return report;
}

TEST_F(QuipCli, ExplainReportsEachChangeOfTheRulesOnALineOfItsOwn) {
  dir.Write("every.mode", kEveryActionMode);
  const std::string utf8 = "です\r\n猫と犬 !!\rxです";
  const std::string cp932 = Sjis(utf8);
  // In UTF-8 each kana and kanji takes 3 bytes: です fills 0 to 5, the CR LF 6 and 7, so 猫 is at 8
  // and 犬 two characters later at 14. In CP932 they take 2 bytes each, which puts the same
  // characters at 6 and 10.
  const std::string utf8Report = EveryActionReport({0, 8, 14, 18, 19, 21, 22});
  const std::string cp932Report = EveryActionReport({0, 6, 10, 13, 14, 16, 17});
  // The strip case reports changes inside a tag and a comment although both are removed
  // afterwards: offsets refer to the input, 1 for です after the bracket and 11 for 猫 after 9 bytes
  // of first line and two slashes.
  const struct {
    std::string args;
    std::string input;
    std::string report;
  } cases[] = {
      {"", utf8, utf8Report},
      {"", cp932, cp932Report},
      // The strips remove what the rules wrote or not; the report is the rules'.
      {"-t -c", "<です>\n//猫",
       R"({"offset": 1, "line": 1, "column": 2, "action": "replace", "pattern": "です", "text": "でし", "mode_line": 3}
{"offset": 11, "line": 2, "column": 3, "action": "before", "pattern": "猫", "text": "黒い", "mode_line": 4}
)"},
      // A byte that is no character counts as one, and shows as U+FFFD.
      {"-e utf-8", "\xFF\xE7\x8A\xAC",
       "{\"offset\": 1, \"line\": 1, \"column\": 2, \"action\": \"after\", \"pattern\": "
       "\"犬\", \"text\": \"\\\"\\\\\", \"mode_line\": 5}\n"},
      {"", "nothing to change\n", ""},
  };
  for (const auto& c : cases) {
    // Without -o the report takes the place of the rewritten text, so standard output must hold
    // the report and nothing else; no change at all means no output.
    const Outcome run = RunQuip("--explain -m every.mode -l 4 -s 1 " + c.args, c.input);
    EXPECT_EQ(run.status, 0) << c.args << run.err;
    EXPECT_EQ(run.out, c.report) << c.args;
    EXPECT_EQ(run.err, "") << c.args;
  }
}

TEST_F(QuipCli, ExplainWritesTheTextToTheFileOfOutputAndTheReportToStandardOutput) {
  const std::string text = "<b>" + Sjis("ますか。ます。") + "</b>\r\n" + Sjis("です。");
  const Outcome alone = RunQuip("--explain -l 4 -s 5", text);
  ASSERT_EQ(alone.status, 0) << alone.err;
  CChangeList changes;
  CNoProgress progress;
  // Runs the same pass here, with the same seed, only to collect its changes: the report must have
  // one line for each.
  TransformedText(text, CMode(), 4, false, false, progress, 5, &changes);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(std::count(alone.out.begin(), alone.out.end(), '\n'), static_cast<long>(changes.size()));
  // The built-in mode has no file, so no line of one.
  std::size_t lineStart = 0;
  // Cuts the report at each newline and looks at the end of every line.
  for (std::size_t end; (end = alone.out.find('\n', lineStart)) != std::string::npos; lineStart = end + 1)
    EXPECT_TRUE(alone.out.substr(lineStart, end - lineStart).ends_with(", \"mode_line\": null}")) << alone.out;

  for (const std::string strips : {"", "-t -c"}) {
    const Outcome run = RunQuip("--explain -l 4 -s 5 -o out.txt " + strips, text);
    EXPECT_EQ(run.status, 0) << run.err;
    // The report is the same with and without the strips, and the same as when no file was named.
    EXPECT_EQ(run.out, alone.out) << strips;
    EXPECT_EQ(CTempDir::Read(dir.Path() / "out.txt"), Expected(text, 5, 4, !strips.empty(), !strips.empty())) << strips;
  }
  // A file with a second name is written in place, from the result made
  // whole first.
  fs::create_hard_link(dir.Path() / "out.txt", dir.Path() / "twin.txt");
  // out.txt still holds the stripped result of the last round, so a file left unchanged would fail
  // the comparison through the twin.
  const Outcome inPlace = RunQuip("--explain -l 4 -s 5 -o out.txt", text);
  EXPECT_EQ(inPlace.status, 0) << inPlace.err;
  EXPECT_EQ(inPlace.out, alone.out);
  EXPECT_EQ(CTempDir::Read(dir.Path() / "twin.txt"), Expected(text, 5, 4));
}

TEST_F(QuipCli, ExplainSaysWhyItsReportCouldNotBeWritten) {
  // First the report alone goes to a full device; then the text has a file of its own but the
  // report's standard output is closed. Only the start of the message is compared, as the reason
  // differs between the two.
  for (const std::string args : {"--explain > /dev/full", "--explain -o out.txt >&-"}) {
    const Outcome run = RunQuip("-l 4 -s 1 " + args, Sjis("ます。"));
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_TRUE(run.err.starts_with("quip: 標準出力 に書き込めません: ")) << args << ": " << run.err;
  }
}

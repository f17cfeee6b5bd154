#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/mode.h"
#include "engine/mode_conversion.h"
#include "engine/mode_file.h"
#include "engine/mode_messages.h"
#include "testing/cp932.h"
#include "testing/temp_dir.h"

namespace {

using testing_cp932::Sjis;

const std::string kNameless = Sjis("権兵衛");

CMode EmptyMode() {
  CMode mode;
  mode.ClearRules();
  return mode;
}

struct ParseCase {
  std::string line;
  bool valid;
  std::string pattern;  // of the one rule a valid rule line makes
  std::string text;
  int action;
};

TEST(ParseLine, RuleLinesSplitAtTheFirstSpace) {
  const ParseCase cases[] = {
      {"r abc def", true, "abc", "def", 0},
      {"b abc def", true, "abc", "def", 1},
      {"a abc def", true, "abc", "def", 2},
      {"d abc def", true, "abc", "def", 3},
      {"r abc ", true, "abc", "", 0},             // ends with its first space: empty text
      {"r a b c", true, "a", "b c", 0},           // later spaces belong to the text
      {"r  abc", true, " ", "bc", 0},             // one-space pattern, then a separator
      {"r   abc", true, " ", "abc", 0},
      {"rXabc def", true, "abc", "def", 0},       // the second byte is never looked at
      {"d " + Sjis("ね") + " ", true, Sjis("ね"), "", 3},
      {"r \x82\x20x y", true, "\x82\x20x", "y", 0},  // a space as a trail byte is no space
      {"r ab\rc d\r", true, "ab\rc", "d\r", 0},     // a CR that ends no line stays
      {"d " + Sjis("ね"), false, "", "", 0},       // no space after the pattern
      {"r " + Sjis("ます。"), false, "", "", 0},
      {"r", false, "", "", 0},
      {"r ", false, "", "", 0},
      {"R " + Sjis("ます。 ません。"), false, "", "", 0},
      {" r x y", false, "", "", 0},
      {"\tr x y", false, "", "", 0},
      {"x y z", false, "", "", 0},
      {Sjis("あ") + " x y", false, "", "", 0},
      {"\xEF\xBB\xBFr x y", false, "", "", 0},  // a byte-order mark
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    CMode mode = EmptyMode();
    ASSERT_EQ(mode.ParseLine(c.line), c.valid);
    if (!c.valid) {
      EXPECT_TRUE(mode.GetRules().empty());
      continue;
    }
    ASSERT_EQ(mode.GetRules().size(), 1u);
    const CModeRule& rule = mode.GetRules()[0];
    EXPECT_EQ(rule.GetPattern(), c.pattern);
    ASSERT_EQ(rule.GetTexts().size(), 1u);
    EXPECT_EQ(rule.GetTexts()[0], c.text);
    EXPECT_EQ(rule.GetActions()[0], c.action);
  }
}

TEST(ParseLine, EmptyCommentAndNameLines) {
  CMode mode = EmptyMode();
  EXPECT_TRUE(mode.ParseLine(""));
  EXPECT_TRUE(mode.ParseLine("c"));
  EXPECT_TRUE(mode.ParseLine("cwhatever, even r x y"));
  EXPECT_TRUE(mode.GetRules().empty());
  EXPECT_TRUE(mode.ParseLine("n " + Sjis("名前 は")));
  EXPECT_EQ(mode.GetName(), Sjis("名前 は"));
  EXPECT_TRUE(mode.ParseLine("n"));
  EXPECT_EQ(mode.GetName(), "");
  EXPECT_TRUE(mode.ParseLine("nX"));
  EXPECT_EQ(mode.GetName(), "");
}

TEST(ParseLine, LinesWithTheSamePatternAddAlternativesToOneRule) {
  CMode mode = EmptyMode();
  ASSERT_TRUE(mode.ParseLine("r " + Sjis("ます。 ません。")));
  ASSERT_TRUE(mode.ParseLine("r X y"));
  ASSERT_TRUE(mode.ParseLine("b " + Sjis("ます。 （笑）")));
  ASSERT_TRUE(mode.ParseLine("r x y"));  // differs in case: a rule of its own
  ASSERT_EQ(mode.GetRules().size(), 3u);
  const CModeRule& first = mode.GetRules()[0];
  EXPECT_EQ(first.GetActions(), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(first.GetTexts(), (std::vector<std::string>{Sjis("ません。"), Sjis("（笑）")}));
  EXPECT_EQ(mode.GetRules()[2].GetPattern(), "x");
}

class LoadFile : public ::testing::Test {
 protected:
  CTempDir dir;
  CMode mode;
};

// The example mode file of the README, line by line.
std::string SampleFile(const std::string& lineEnd, const std::string& line8) {
  const char* lines[] = {"c sample", "n サンプル", "r ます。 ません。", "r ます。 ますよ。", "",
                         "b 。 （笑）", "a なので、 というのは嘘"};
  std::string file;
  for (const char* line : lines) file += Sjis(line) + lineEnd;
  file += Sjis(line8) + lineEnd;
  file += "r   _";  // the last line needs no line end
  return file;
}

TEST_F(LoadFile, ReadsTheExampleWithEitherLineEnd) {
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    const std::string path = dir.Write("sample.mode", SampleFile(lineEnd, "d ね "));
    ASSERT_TRUE(mode.LoadFile(path).ok());
    EXPECT_EQ(mode.GetPath(), path);
    EXPECT_EQ(mode.GetName(), Sjis("サンプル"));
    const std::vector<CModeRule>& rules = mode.GetRules();
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_EQ(rules[0].GetTexts(), (std::vector<std::string>{Sjis("ません。"), Sjis("ますよ。")}));
    EXPECT_EQ(rules[1].GetPattern(), Sjis("。"));
    EXPECT_EQ(rules[1].GetActions()[0], 1);
    EXPECT_EQ(rules[2].GetTexts()[0], Sjis("というのは嘘"));
    EXPECT_EQ(rules[3].GetPattern(), Sjis("ね"));
    EXPECT_EQ(rules[3].GetTexts()[0], "");
    EXPECT_EQ(rules[4].GetPattern(), " ");
    EXPECT_EQ(rules[4].GetTexts()[0], "_");
  }
}

TEST_F(LoadFile, ABadLineStopsTheLoadWithItsNumberAndKeepsWhatCameBefore) {
  const std::string path = dir.Write("bad.mode", SampleFile("\r\n", "d ね"));
  const CStatus load = mode.LoadFile(path);
  EXPECT_EQ(load.kind(), CStatus::Kind::kBadLine);
  EXPECT_EQ(load.path(), path);
  EXPECT_EQ(load.line(), 8);
  EXPECT_EQ(LineErrorMessage(load), "第8行で読み込みエラーが起きました。\n" + path + ": 「d ね」");
  EXPECT_EQ(mode.GetPath(), path);
  EXPECT_EQ(mode.GetName(), Sjis("サンプル"));
  EXPECT_EQ(mode.GetRules().size(), 3u);
}


TEST_F(LoadFile, TheEncodingIsDetectedAndAByteOrderMarkPassedOver) {
  const struct {
    const char* what;
    std::string file;
    CTextEncoding encoding;
    std::string name;
    std::string pattern;
    std::string text;
  } cases[] = {
      {"CP932", Sjis("n 関西\nr ます。 まっせ。\n"), CTextEncoding::kCp932, Sjis("関西"), Sjis("ます。"), Sjis("まっせ。")},
      {"UTF-8", "n 関西\nr ます。 まっせ。\n", CTextEncoding::kUtf8, "関西", "ます。", "まっせ。"},
      // In CP932 the space after "あ" (E3 81 82) would be taken for the
      // second byte of a pair; in UTF-8 it is the first space.
      {"UTF-8, a space CP932 would pass over", "r あ い\n", CTextEncoding::kUtf8, kNameless, "あ", "い"},
      {"a byte-order mark, then line 1", "\xEF\xBB\xBF" "n 名\r\nr a b\r\n", CTextEncoding::kUtf8, "名", "a", "b"},
      {"ASCII only", "n plain\nr a b\n", CTextEncoding::kCp932, "plain", "a", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(mode.LoadFile(dir.Write("enc.mode", c.file)).ok());
    EXPECT_EQ(mode.GetEncoding(), c.encoding);
    EXPECT_EQ(mode.GetName(), c.name);
    ASSERT_EQ(mode.GetRules().size(), 1u);
    EXPECT_EQ(mode.GetRules()[0].GetPattern(), c.pattern);
    EXPECT_EQ(mode.GetRules()[0].GetTexts()[0], c.text);
  }
  mode.LoadBuiltIn();
  EXPECT_EQ(mode.GetEncoding(), CTextEncoding::kCp932);
}

// The message's second line shows the bad line as the file's encoding, as
// detected, reads it.
TEST_F(LoadFile, ABadLineHintsAtAnotherEncodingOnlyWhenTheFileIsNeitherEncoding) {
  const struct {
    const char* what;
    std::string file;
    CStatus::Kind kind;
    std::string firstLine;
    std::string shownLine;
  } cases[] = {
      {"a CP932 file with a mistake", Sjis("r ます。 ません。\nR ます。 x\n"), CStatus::Kind::kBadLine,
       "第2行で読み込みエラーが起きました。", "R ます。 x"},
      {"a UTF-8 file with a mistake", "r ます。 ません。\nr です。\n", CStatus::Kind::kBadLine,
       "第2行で読み込みエラーが起きました。", "r です。"},
      {"no encoding reads it", "R \x82\xA0\xFF x\n", CStatus::Kind::kBadLineInUnknownEncoding,
       "第1行で読み込みエラーが起きました。ファイルの文字コードが Shift_JIS、EUC-JP、UTF-8、UTF-16 のどれでもないのかもしれません。",
       "R あ� x"},
      {"an EUC-JP file with a mistake", "r \xA4\xDE\xA4\xB9 x\nR \xA4\xCF y\n", CStatus::Kind::kBadLine,
       "第2行で読み込みエラーが起きました。", "R は y"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("bad.mode", c.file);
    const CStatus load = mode.LoadFile(path);
    EXPECT_EQ(load.kind(), c.kind) << c.what;
    EXPECT_EQ(LineErrorMessage(load), c.firstLine + "\n" + path + ": 「" + c.shownLine + "」") << c.what;
  }
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST(ShownLine, ShowsTheLineReadableAndCutsALongOne) {
  const std::string forty(40, 'x');
  const struct {
    const char* what;
    std::string line;
    CTextEncoding encoding;
    std::string shown;
  } cases[] = {
      {"control characters", "\tr a\rb\x7F", CTextEncoding::kCp932, "�r a�b�"},
      {"bytes of no character", Sjis("R あ") + "\x80\xFF\x82", CTextEncoding::kCp932, "R あ���"},
      {"a CP932 pair of no character, as one", "R \x85\x40.", CTextEncoding::kCp932, "R �."},
      {"bytes of no UTF-8 character", "R \xE3\x81 \xC0\xAF", CTextEncoding::kUtf8, "R �� ��"},
      {"as long as is shown", forty, CTextEncoding::kCp932, forty},
      {"one character more", forty + "y", CTextEncoding::kCp932, forty + "…"},
      {"counted in characters", Repeated(Sjis("あ"), 41), CTextEncoding::kCp932, Repeated("あ", 40) + "…"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownLine(c.line, c.encoding), c.shown) << c.what;
  }
}

TEST_F(LoadFile, SourcesThatNeverEndOrNeverComeAreRefused) {
  ASSERT_TRUE(mode.LoadFile(dir.Write("ok.mode", "n kept\nr a b\n")).ok());
  const std::string fifo = (dir.Path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    CStatus::Kind why;
  } cases[] = {{"/dev/zero", CStatus::Kind::kDevice},
               {"/dev/null", CStatus::Kind::kDevice},
               {fifo, CStatus::Kind::kNoWriter}};
  for (const auto& c : cases) {
    const CStatus load = mode.LoadFile(c.path);
    EXPECT_EQ(load.kind(), c.why) << c.path;
    EXPECT_EQ(load.path(), c.path);
    EXPECT_EQ(mode.GetName(), "kept");
  }
}

TEST_F(LoadFile, AFifoWithAWriterIsReadToItsEnd) {
  const std::string fifo = (dir.Path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer is there before the load (opened for reading and writing, so
  // that opening does not wait) but writes only after a pause: the loader
  // must wait for it rather than take the FIFO as empty.
  const int writerEnd = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writerEnd, 0);
  std::thread writer([writerEnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string lines = "n piped\nr a b\n";
    EXPECT_EQ(::write(writerEnd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(writerEnd);
  });
  const bool loaded = mode.LoadFile(fifo).ok();
  writer.join();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(mode.GetName(), "piped");
  EXPECT_EQ(mode.GetRules().size(), 1u);
}

TEST_F(LoadFile, FilesWithoutRulesGiveAnEmptyNamelessMode) {
  for (const char* content : {"", "\n\n", "c one\r\n\r\nc two", "\x1Ar x y"}) {
    const std::string path = dir.Write("empty.mode", content);
    mode.LoadBuiltIn();
    EXPECT_TRUE(mode.LoadFile(path).ok()) << content;
    EXPECT_TRUE(mode.GetRules().empty());
    EXPECT_EQ(mode.GetName(), kNameless);
    EXPECT_EQ(mode.GetPath(), path);
  }
}

TEST_F(LoadFile, CtrlZEndsTheFileAndLinesAreCountedFromOne) {
  // Lines 1 to 3 are fine, line 4 is bad; after the Ctrl-Z nothing counts.
  EXPECT_TRUE(mode.LoadFile(dir.Write("z.mode", "r a b\r\n\r\nc\nr c d\x1A\nBAD\n")).ok());
  ASSERT_EQ(mode.GetRules().size(), 2u);
  EXPECT_EQ(mode.GetRules()[1].GetTexts()[0], "d");
  const CStatus load = mode.LoadFile(dir.Write("n.mode", "r a b\r\n\r\nc\nBAD\x1A"));
  EXPECT_EQ(load.kind(), CStatus::Kind::kBadLine);
  EXPECT_EQ(load.line(), 4);
  EXPECT_EQ(load.detail(), "BAD");
}

TEST_F(LoadFile, LongLinesAreReadWhole) {
  const std::string text(200000, 'x');
  ASSERT_TRUE(mode.LoadFile(dir.Write("long.mode", "r y " + text + "\r\nr z w")).ok());
  ASSERT_EQ(mode.GetRules().size(), 2u);
  EXPECT_EQ(mode.GetRules()[0].GetTexts()[0], text);
}

TEST_F(LoadFile, AFileThatCannotBeOpenedChangesNothingAndShowsNothing) {
  ASSERT_TRUE(mode.LoadFile(dir.Write("ok.mode", "n kept\nr a b\n")).ok());
  const struct {
    std::string path;
    int error;
  } cases[] = {{(dir.Path() / "missing.mode").string(), ENOENT},
               {dir.Path().string(), EISDIR},
               {"", ENOENT}};
  for (const auto& c : cases) {
    const CStatus load = mode.LoadFile(c.path);
    EXPECT_EQ(load.kind(), CStatus::Kind::kCannotOpen) << c.path;
    EXPECT_EQ(load.error(), c.error) << c.path;
    EXPECT_EQ(mode.GetName(), "kept");
    EXPECT_EQ(mode.GetRules().size(), 1u);
  }
}

TEST_F(LoadFile, FourQuestionMarksLoadTheBuiltInModeWithoutAFile) {
  ASSERT_TRUE(mode.LoadFile(dir.Write("ok.mode", "r a b\n")).ok());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  dir.Write("????", "not a mode\n");  // must not be read
  const bool loaded = mode.LoadFile("????").ok();
  std::filesystem::current_path(before);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(mode.GetPath(), "????");
  EXPECT_EQ(mode.GetRules().size(), 6u);
}

// The processor time `run` takes on this thread: time the machine gives to
// others does not count.
std::chrono::nanoseconds ProcessorTimeOf(const std::function<void()>& run) {
  const auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
  };
  const auto start = now();
  run();
  return now() - start;
}

TEST_F(LoadFile, OnePatternWithManyAlternativesLoadsAndConvertsInLinearTime) {
  // Freed memory stays with the process. Otherwise the larger run keeps
  // getting fresh pages from the system, which on some machines cost more
  // than the loading itself, and the smaller one reuses its own.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);

  // です。 with a different text on every line, as a collected list of
  // endings is.
  const auto fileOf = [this](int lines) {
    std::string file;
    for (int i = 0; i < lines; ++i) file += Sjis("r です。 ではない") + std::to_string(i) + Sjis("。") + "\n";
    return dir.Write("endings" + std::to_string(lines) + ".mode", file);
  };
  struct Size {
    int lines;
    std::string path;
    std::chrono::nanoseconds load = std::chrono::nanoseconds::max();
    std::chrono::nanoseconds convert = std::chrono::nanoseconds::max();
  };
  Size small{5000, fileOf(5000)};
  Size large{20000, fileOf(20000)};
  const auto run = [](Size& size) {
    CMode loaded;
    size.load = std::min(size.load, ProcessorTimeOf([&] { ASSERT_TRUE(loaded.LoadFile(size.path).ok()); }));
    ASSERT_EQ(loaded.GetRules().size(), 1u);
    ASSERT_EQ(loaded.GetRules()[0].GetTexts().size(), static_cast<std::size_t>(size.lines));
    CModeForEncoding converted;
    const auto convert = [&] { converted = ConvertMode(loaded, CTextEncoding::kUtf8); };
    size.convert = std::min(size.convert, ProcessorTimeOf(convert));
    ASSERT_EQ(converted.mode.GetRules()[0].GetTexts().size(), static_cast<std::size_t>(size.lines));
  };
  // Four times the lines, at most five times the time (sixteen when it
  // grows with the square). Each is the fastest of three runs, the sizes
  // taking turns so that a busy spell slows neither alone; a machine busy
  // enough to spoil that still gets two more tries.
  bool linear = false;
  std::string figures;
  for (int attempt = 0; attempt < 3 && !linear; ++attempt) {
    small.load = small.convert = large.load = large.convert = std::chrono::nanoseconds::max();
    for (int round = 0; round < 3; ++round) {
      run(small);
      run(large);
      if (HasFatalFailure()) return;
    }
    linear = large.load <= 5 * small.load && large.convert <= 5 * small.convert;
    figures += "\nloading " + std::to_string(small.load.count()) + " ns, then " + std::to_string(large.load.count()) +
               " ns; converting " + std::to_string(small.convert.count()) + " ns, then " +
               std::to_string(large.convert.count()) + " ns";
  }
  EXPECT_TRUE(linear) << "5,000 lines, then 20,000:" << figures;
}

}  // namespace

// The rolls of a document: each pass over its file kept with how it was
// made, shown again without a pass, the filter's command line that makes it
// again, and the mode file read again when it is written anew.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "document/messages.h"
#include "document/roll_command.h"
#include "document/roll_history.h"
#include "document/single_doc_manager.h"
#include "engine/mode.h"
#include "testing/cp932.h"
#include "testing/document_fakes.h"
#include "testing/fakes.h"
#include "testing/temp_dir.h"

namespace {

using testing_cp932::Sjis;

// The history as the document drives it, with `shown` the view's text.
struct CDrivenHistory {
  CRollHistory history;
  std::string shown;

  void Add(std::uint32_t seed, const std::string& text) {
    CRollRecipe recipe;
    recipe.seed = seed;
    history.Add(recipe, {}, text.size(), std::exchange(shown, text));
  }
  void Move(int step) {
    std::string next = history.TextAt(step);
    history.Move(step, std::exchange(shown, std::move(next)));
  }
};

TEST(RollHistory, KeepsTheLastRollsWithinTheirCountAndBytes) {
  CDrivenHistory driven{CRollHistory(3, 8), ""};
  driven.Add(1, "aa");
  driven.Add(2, "bb");
  driven.Add(3, "cc");
  driven.Add(4, "dd");  // the fourth: the first goes
  EXPECT_EQ(driven.history.Count(), 3u);
  EXPECT_EQ(driven.history.Number(), 3u);
  EXPECT_FALSE(driven.history.CanMove(1));
  driven.Move(-1);
  driven.Move(-1);
  EXPECT_EQ(driven.shown, "bb");
  EXPECT_EQ(driven.history.Current().seed, 2u);
  EXPECT_FALSE(driven.history.CanMove(-1));
  driven.Move(2);
  EXPECT_EQ(driven.shown, "dd");

  driven.Add(5, "eeeee");  // 2 + 2 + 5 bytes is over 8: the oldest goes
  EXPECT_EQ(driven.history.Count(), 2u);
  EXPECT_EQ(driven.history.Bytes(), 7u);
  driven.Add(6, std::string(20, 'f'));  // longer than all: kept alone
  EXPECT_EQ(driven.history.Count(), 1u);
  EXPECT_EQ(driven.history.Current().seed, 6u);
}

TEST(RollHistory, ARollAddedAfterGoingBackDropsTheRollsAfterIt) {
  CDrivenHistory driven;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) driven.Add(seed, "text " + std::to_string(seed));
  driven.Move(-1);
  driven.Move(-1);
  driven.Add(9, "text 9");
  EXPECT_EQ(driven.history.Count(), 3u);
  EXPECT_EQ(driven.history.Bytes(), 18u);
  EXPECT_FALSE(driven.history.CanMove(1));
  driven.Move(-1);
  EXPECT_EQ(driven.shown, "text 2");
}

TEST(RollCommand, ArgumentsAreQuotedForAShellOnlyWhereTheyNeedIt) {
  const struct {
    std::string argument;
    std::string quoted;
  } cases[] = {
      {"/home/me/a-b_c.d,e:f@g%h+i=j", "/home/me/a-b_c.d,e:f@g%h+i=j"},
      {"?\?\?\?", "'?\?\?\?'"},
      {"", "''"},
      {"/tmp/my file.txt", "'/tmp/my file.txt'"},
      {"it's", "'it'\\''s'"},
      {"$HOME`x`\\", "'$HOME`x`\\'"},
      {"/tmp/\x93\xfa\x8b\x4c.txt", "'/tmp/\x93\xfa\x8b\x4c.txt'"},  // CP932 bytes, as they are
  };
  for (const auto& c : cases) EXPECT_EQ(ShellQuoted(c.argument), c.quoted) << c.argument;
}

TEST(RollCommand, NamesEverySettingOfTheRoll) {
  CRollRecipe recipe;
  recipe.seed = 4294967295u;
  recipe.level = 9;  // runs as 2
  recipe.modePath = "/m/kansai.mode";
  recipe.stripComments = true;
  recipe.encoding = CTextEncoding::kUtf8;
  recipe.encodingChosen = true;
  recipe.sourcePath = "/t/a b";
  EXPECT_EQ(QuipCommandLine(recipe), "quip -l 2 -s 4294967295 -m /m/kansai.mode -c -e utf-8 '/t/a b'");
  recipe.level = 0;
  recipe.stripTags = true;
  recipe.encodingChosen = false;
  recipe.modePath = CMode::kBuiltInPath;
  EXPECT_EQ(QuipCommandLine(recipe), "quip -l 0 -s 4294967295 -m '?\?\?\?' -t -c '/t/a b'");
  // A file that quip would take for standard input or for an option.
  recipe.sourcePath = "-";
  EXPECT_EQ(QuipCommandLine(recipe), "quip -l 0 -s 4294967295 -m '?\?\?\?' -t -c ./-");
  recipe.sourcePath = "-l 4";
  EXPECT_EQ(QuipCommandLine(recipe), "quip -l 0 -s 4294967295 -m '?\?\?\?' -t -c './-l 4'");
}

// A text with something for every rule of the built-in mode, tags and
// comments for the strips, in UTF-8.
const std::string kProse =
    "<p>今日はいい天気です。散歩に行きます。</p>\n"
    "/* 覚え書き */ 犬も、猫も、喜んでいます。// 終わり\n"
    "明日は雨だそうです。傘を持って出かけます。\n";

class Rolls : public ::testing::Test {
 protected:
  void Start(const std::string& path) {
    recentFiles.Read(profile);
    document = std::make_unique<CQuipsterDoc>(profile, messages);
    view.document = document.get();
    manager = std::make_unique<CSingleDocManager>(*document, view, window, recentFiles);
    ASSERT_TRUE(manager->StartUp(path));
  }
  // What the copied command line writes, run by a shell with the built
  // filter in place of "quip".
  static std::string RunCommandLine(const std::string& command) {
    EXPECT_TRUE(command.starts_with("quip "));
    const std::string line = ShellQuoted(QUIPSTER_QUIP_PATH) + command.substr(4) + " 2>/dev/null";
    std::string output;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return "(no shell)";
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0) << line;
    return output;
  }
  // Whether a pass ran since the last call.
  bool PassRan() {
    bool ran = false;
    for (const std::string& event : log.events) ran = ran || event == "progress shown";
    log.events.clear();
    return ran;
  }

  CTempDir dir;
  CMemorySettingsStore profile;
  CEventLog log;
  CLoggedMessages messages{log};
  CFakeView view{log};
  CFakeWindow window{log};
  CRecentFileList recentFiles;
  std::unique_ptr<CQuipsterDoc> document;
  std::unique_ptr<CSingleDocManager> manager;
};

TEST_F(Rolls, TheCopiedCommandLineGivesTheTextShownByteForByte) {
  const std::string modeUtf8 = "n 試し\nb 。 （笑）\na 、 ！\nr です。 でございます。\nd 今日は \n";
  const struct {
    const char* what;
    std::string text;
    std::string mode;  // none: the built-in mode
    bool strips;
    std::optional<CTextEncoding> chosen;
  } cases[] = {
      {"built-in, CP932", Sjis(kProse), "", false, std::nullopt},
      {"built-in, UTF-8, strips", kProse, "", true, std::nullopt},
      {"mode file, CP932, strips", Sjis(kProse), modeUtf8, true, std::nullopt},
      {"mode file, UTF-8", kProse, Sjis(modeUtf8), false, std::nullopt},
      {"UTF-8 chosen", kProse, "", false, CTextEncoding::kUtf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    profile.sections.clear();
    profile.WriteInt("Settings", "frequency", 4);
    profile.WriteInt("Settings", "HTMLCut", c.strips ? 1 : 0);
    profile.WriteInt("Settings", "CPPCut", c.strips ? 1 : 0);
    if (!c.mode.empty()) profile.WriteString("Settings", "modeFilePath", dir.Write("it's a.mode", c.mode));
    Start(dir.Write("my 'text'.txt", c.text));
    if (c.chosen) document->ChooseEncoding(c.chosen);
    document->OnReload();  // a second roll, of another second's seed or the same
    const std::optional<std::string> command = document->RollCommandLine();
    ASSERT_TRUE(command);
    EXPECT_NE(view.text, c.text);
    EXPECT_EQ(RunCommandLine(*command), view.text) << *command;
    document->ShowRoll(-1);
    EXPECT_EQ(RunCommandLine(*document->RollCommandLine()), view.text) << *document->RollCommandLine();
  }
}

TEST_F(Rolls, GoingBackAndForthShowsTheRollsKeptWithoutAPass) {
  Start(dir.Write("a.txt", Sjis(kProse)));
  std::vector<std::string> texts = {view.text};
  for (int roll = 0; roll < 24; ++roll) {
    document->OnReload();
    texts.push_back(view.text);
  }
  ASSERT_TRUE(window.roll);
  EXPECT_EQ(window.roll->number, 20u);
  EXPECT_EQ(window.roll->count, 20u);
  EXPECT_TRUE(window.roll->repeatable);
  PassRan();
  for (int back = 1; back < 20; ++back) {
    ASSERT_TRUE(document->CanShowRoll(-1));
    document->ShowRoll(-1);
    EXPECT_EQ(view.text, texts[texts.size() - 1 - static_cast<std::size_t>(back)]);
  }
  EXPECT_FALSE(document->CanShowRoll(-1));  // the five oldest are gone
  EXPECT_EQ(window.roll->number, 1u);
  document->ShowRoll(1);
  EXPECT_EQ(view.text, texts[6]);
  EXPECT_FALSE(PassRan());

  // Another file starts afresh; so does New, and the text stays.
  ASSERT_TRUE(manager->FileOpen(dir.Write("b.txt", Sjis(kProse))));
  EXPECT_EQ(window.roll->count, 1u);
  manager->FileNew();
  EXPECT_FALSE(window.roll);
  EXPECT_FALSE(document->RollCommandLine());
}

TEST_F(Rolls, TheChangesOfALongTextAreListedOnlyWhileWanted) {
  Start(dir.Write("long.txt", std::string(CQuipsterDoc::kChangesListedUpTo + 1, 'a')));
  ASSERT_TRUE(window.roll);
  EXPECT_FALSE(window.roll->changes);
  document->SetChangesWanted(true);
  document->OnReload();
  EXPECT_EQ(window.roll->changes, std::optional<std::size_t>(0));
  EXPECT_EQ(document->GetRolls().CurrentChanges().list->size(), 0u);
}

TEST_F(Rolls, ATextTheFilterWouldReadOtherwiseHasNoCommandLine) {
  const std::string fifo = (dir.Path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::optional<std::thread> writer;
  using Obstacle = CRollRecipe::Obstacle;
  const struct {
    const char* what;
    std::function<std::string()> file;
    std::string mode;
    Obstacle obstacle;
  } cases[] = {
      // The view ends the text at its zero byte, where the filter reads on.
      {"a zero byte", [&] { return dir.Write("zero.txt", Sjis("です。") + std::string(1, '\0') + Sjis("です。")); }, "",
       Obstacle::kCutAtZero},
      // Read once; the command would wait for another writer.
      {"a named pipe",
       [&] {
         writer.emplace([fifo] { std::ofstream(fifo) << "text"; });
         return fifo;
       },
       "", Obstacle::kNoFile},
      // A file, reached through a name that stands for whatever is there
      // when it is opened.
      {"a name for what is open", [&] { return "/proc/self/root" + dir.Write("a.txt", "text"); }, "",
       Obstacle::kNoFile},
      // The filter refuses the bad line the viewer stopped at.
      {"a mode cut short", [&] { return dir.Write("a.txt", "text"); }, dir.Write("bad.mode", "r a b\n?\n"),
       Obstacle::kPartialMode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    profile.sections.clear();
    if (!c.mode.empty()) profile.WriteString("Settings", "modeFilePath", c.mode);
    Start(c.file());
    if (writer) writer->join();
    writer.reset();
    ASSERT_TRUE(window.roll);
    EXPECT_FALSE(window.roll->repeatable);
    EXPECT_EQ(window.roll->notRepeatable, RollObstacleNote(c.obstacle));
    EXPECT_FALSE(document->RollCommandLine());
  }
}

TEST_F(Rolls, TheModeFileWrittenAnewRerollsWithTheSameSeed) {
  profile.WriteInt("Settings", "frequency", 4);
  const std::string mode = dir.Write("m.mode", "b " + Sjis("。 （笑）") + "\n");
  profile.WriteString("Settings", "modeFilePath", mode);
  const std::string text = Sjis("晴れ。雨。");
  Start(dir.Write("a.txt", text));
  EXPECT_EQ(view.text, Sjis("晴れ（笑）。雨（笑）。"));
  const std::uint32_t seed = window.roll->seed;

  // Written in place.
  dir.Write("m.mode", "a " + Sjis("。 ！") + "\n");
  document->OnModeFileChanged();
  EXPECT_EQ(view.text, Sjis("晴れ。！雨。！"));
  EXPECT_EQ(window.roll->seed, seed);
  EXPECT_EQ(window.roll->count, 2u);

  // Saved again as it was: no roll more.
  dir.Write("m.mode", "a " + Sjis("。 ！") + "\n");
  document->OnModeFileChanged();
  EXPECT_EQ(window.roll->count, 2u);

  // A new file renamed over it.
  const std::string renamed = dir.Write("m.mode.new", "r " + Sjis("。 ？") + "\n");
  std::filesystem::rename(renamed, mode);
  document->OnModeFileChanged();
  EXPECT_EQ(view.text, Sjis("晴れ？雨？"));
  EXPECT_EQ(window.statusNote, "");

  // A bad line: named in the status bar; the mode and the text stay.
  dir.Write("m.mode", "r " + Sjis("。 ？") + "\nx bad\n");
  document->OnModeFileChanged();
  EXPECT_EQ(view.text, Sjis("晴れ？雨？"));
  EXPECT_EQ(window.roll->count, 3u);
  EXPECT_NE(window.statusNote.find("第2行で読み込みエラーが起きました。"), std::string::npos) << window.statusNote;
  EXPECT_EQ(document->GetMode().GetPath(), mode);
  document->OnReload();
  EXPECT_EQ(view.text, Sjis("晴れ？雨？"));
  for (const std::string& event : log.events) EXPECT_FALSE(event.starts_with("message")) << event;

  // The filter would read the mode file as it is now: no command line.
  std::string changed;
  EXPECT_FALSE(document->RollCommandLine(&changed));
  EXPECT_EQ(changed, FileChangedSinceRollNote(mode));
}

TEST_F(Rolls, ACommandLineIsRefusedOnceTheFileHasChangedSinceTheRoll) {
  const std::string path = dir.Write("a.txt", Sjis(kProse));
  Start(path);
  dir.Write("a.txt", Sjis(kProse) + Sjis(kProse));
  document->OnReload();
  EXPECT_TRUE(document->RollCommandLine());
  document->ShowRoll(-1);  // of the file as it was
  std::string changed;
  EXPECT_FALSE(document->RollCommandLine(&changed));
  EXPECT_EQ(changed, FileChangedSinceRollNote(path));
}

}  // namespace

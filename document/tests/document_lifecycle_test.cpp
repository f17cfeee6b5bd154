// The document's whole life without a window: the profile it reads and
// writes, start-up, New, Open, Reload, Save As and the recent-file list.

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "document/command_boundary.h"
#include "document/messages.h"
#include "document/single_doc_manager.h"
#include "engine/mode_file.h"
#include "testing/address_space_limit.h"
#include "testing/cp932.h"
#include "testing/document_fakes.h"
#include "testing/fakes.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_cp932::Sjis;

using Events = std::vector<std::string>;

// Both strings are whole log entries, with the "message " prefix that the logged messages carry,
// so the tests can compare them directly with what Take() returns. They are UTF-8, as messages and
// titles are here, while document text is Shift_JIS and goes through Sjis(). New shows the two
// with a pause of 5000 between them, and so does an Open that fails after the file was opened.
const std::string kVirus = "message ただいまからウイルスを作成します。多少時間がかかりますが、よろしいですか？";
const std::string kJoke = "message ただいまのは冗談でした。わはははは！";

// Counts the reads of the file at a path, by anyone: each time it is opened
// for reading and closed again, as the system tells. Opens are watched too,
// as the system merges an event with the one before it when they are alike:
// two reads in a row would count as one.
class CReadCounter {
 public:
  // The second initialiser uses m_fd, so m_fd must stay declared before m_bWatching. IN_NONBLOCK
  // is what lets Take() end: once the queue is empty, read() fails at once instead of waiting for
  // the next event.
  explicit CReadCounter(const std::string& path)
      : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        m_bWatching(m_fd >= 0 && ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) >= 0) {}
  ~CReadCounter() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // The object owns its descriptor; a copy would close the same number a second time.
  CReadCounter(const CReadCounter&) = delete;
  CReadCounter& operator=(const CReadCounter&) = delete;

  // To be asserted before the counts are used: without a watch Take() would return 0, which looks
  // just like a file nobody read.
  bool Watching() const { return m_bWatching; }
  // The reads ended since the last call.
  int Take() {
    // Two reads arrive as open, close, open, close and give 2. A writer's close is another event
    // (IN_CLOSE_WRITE), which is not watched, so the process feeding a pipe does not add to the
    // count.
    int reads = 0;
    // The buffer is read through inotify_event pointers, so it needs that type's alignment and not
    // just that of char.
    alignas(inotify_event) char events[4096];
    ssize_t got;
    // One read() can hand over several events, and more may be queued than fit the buffer, so this
    // goes on until nothing is left; otherwise the rest would be counted by the next Take().
    while ((got = ::read(m_fd, events, sizeof events)) > 0) {
      for (const char* at = events; at < events + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->mask & IN_CLOSE_NOWRITE) ++reads;
        // Records vary in length: `len` bytes of name may follow the fixed part, so the step has
        // to include them.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return reads;
  }

 private:
  int m_fd;
  bool m_bWatching;
};

// A file of `length` bytes, all zero, that takes no room on the disk.
std::string SparseFile(const CTempDir& dir, const std::string& name, std::uintmax_t length) {
  const std::string path = dir.Write(name, "");
  // Growing an empty file leaves a hole that reads as zero bytes, so even a length beyond the
  // document's limit costs neither time nor space to make.
  fs::resize_file(path, length);
  return path;
}

// One run of the program: the document is made from the profile and, at the
// end of the run, destroyed so that it writes the profile back.
class Lifecycle : public ::testing::Test {
 protected:
  // The working directory belongs to the whole process, and both StartUp (through the
  // CurrentDirectory setting) and some tests change it. TearDown puts it back before the fixture's
  // members, the temporary directory among them, are destroyed, so the next test does not begin in
  // a folder of this one.
  void SetUp() override { m_startDirectory = fs::current_path(); }
  void TearDown() override { fs::current_path(m_startDirectory); }

  // A mode of one rule with one alternative: its results do not depend on
  // the draws at level 4.
  void UseDeterministicMode() {
    // The rule puts （笑） before each 。, so "あ。" becomes "あ（笑）。", and a second pass over that gives
    // "あ（笑）（笑）。". Tests use this to tell how many passes a text went through. It must be called
    // before Start(), because the document takes its mode and frequency from the profile when it
    // is made.
    profile.WriteString("Settings", "modeFilePath", dir.Write("m.mode", "b " + Sjis("。 （笑）") + "\n"));
    profile.WriteInt("Settings", "frequency", 4);
  }

  // The document is made from the profile as it stands now, so tests set the profile first. The
  // view must know the document before StartUp, which already shows text through it. The result is
  // StartUp's own: false when the file given could not be opened. After Exit() it can be called
  // again for another run on the same profile, log and fakes.
  bool Start(const std::optional<std::string>& path = std::nullopt) {
    recentFiles.Read(profile);
    document = std::make_unique<CQuipsterDoc>(profile, messages);
    view.document = document.get();
    manager = std::make_unique<CSingleDocManager>(*document, view, window, recentFiles);
    return manager->StartUp(path);
  }

  // The manager goes first because it was made on the document. Destroying the document is what
  // writes the settings, so a test can look at them only after this; the recent-file list is
  // written separately and last.
  void Exit() {
    manager.reset();
    document.reset();
    recentFiles.Write(profile);
  }

  // The events since the last call.
  Events Take() {
    // Swapping leaves the log empty, so each call returns just what happened since the one before.
    // Calling it and ignoring the result is how tests drop the events of their preparation.
    Events events;
    events.swap(log.events);
    return events;
  }

  const CMemorySettingsStore::Section& Settings() { return profile.sections["Settings"]; }

  // The order of declaration matters. The messages, view and window are built on the log, so it
  // stands before them. Destruction runs backwards: in a test that never calls Exit(), the manager
  // goes first, then the document, which can still write to a living profile.
  CTempDir dir;
  CMemorySettingsStore profile;
  CEventLog log;
  CLoggedMessages messages{log};
  CFakeView view{log};
  CFakeWindow window{log};
  CRecentFileList recentFiles;
  std::unique_ptr<CQuipsterDoc> document;
  std::unique_ptr<CSingleDocManager> manager;

 private:
  fs::path m_startDirectory;
};

TEST_F(Lifecycle, AnEmptyProfileGivesTheDefaultsAndGetsExactlyFourValues) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(document->GetMode().GetPath(), "????");
  EXPECT_EQ(document->GetMode().GetName(), Sjis("変わらぬ笑顔"));
  EXPECT_EQ(document->GetFrequency(), 2);
  EXPECT_FALSE(document->GetHtmlCut());
  EXPECT_FALSE(document->GetCppCut());
  Exit();
  const CMemorySettingsStore::Section expected = {
      {"modeFilePath", std::string("????")}, {"frequency", 2}, {"HTMLCut", 0}, {"CPPCut", 0}};
  EXPECT_EQ(Settings(), expected);
}

TEST_F(Lifecycle, StoredValuesAreNormalisedOrKeptAsTheyCame) {
  const struct {
    int frequency;
    int html;
    int cpp;
    std::string modePath;
    int writtenHtml;
    int writtenCpp;
    std::string writtenModePath;
  } cases[] = {
      {9, 7, -3, "", 1, 1, "????"},                        // an empty path: the built-in mode
      {-1, 0, 1, "missing.mode", 0, 1, "missing.mode"},  // a mode file not there: it stands in
      {3, 1, 0, "????", 1, 0, "????"},
  };
  for (const auto& c : cases) {
    // Exit() of the previous round wrote its values into this same profile; without clearing, a
    // row would not start from its own four alone.
    profile.sections.clear();
    profile.WriteInt("Settings", "frequency", c.frequency);
    profile.WriteInt("Settings", "HTMLCut", c.html);
    profile.WriteInt("Settings", "CPPCut", c.cpp);
    profile.WriteString("Settings", "modeFilePath", c.modePath);
    ASSERT_TRUE(Start());
    EXPECT_EQ(document->GetFrequency(), c.frequency);
    EXPECT_EQ(document->GetHtmlCut(), c.writtenHtml == 1);
    // Six is the number of rules in the built-in mode, so this shows that it is in use in every
    // row, also where "missing.mode" stays stored.
    EXPECT_EQ(document->GetMode().GetRules().size(), 6u);
    Exit();
    EXPECT_EQ(Settings().at("frequency"), CMemorySettingsStore::Value(c.frequency));
    EXPECT_EQ(Settings().at("HTMLCut"), CMemorySettingsStore::Value(c.writtenHtml));
    EXPECT_EQ(Settings().at("CPPCut"), CMemorySettingsStore::Value(c.writtenCpp));
    EXPECT_EQ(Settings().at("modeFilePath"), CMemorySettingsStore::Value(c.writtenModePath));
  }
  // A missing mode file is not announced in a message box; neither are values out of range.
  for (const std::string& event : Take()) EXPECT_FALSE(event.starts_with("message")) << event;
}

// Another viewer on the same profile may write it while this run goes on:
// the end of the run writes a value only when the run changed it, or to put
// right what the run found while the profile still holds that.
TEST_F(Lifecycle, TheEndOfARunWritesWhatItChangedAndKeepsWhatOthersWrote) {
  using Value = CMemorySettingsStore::Value;
  const std::string gone = (dir.Path() / "gone.mode").string();
  const std::string other = dir.Write("other.mode", "n other\n");
  // An empty `atStart` means the name is absent from the profile, an empty `run` that the user
  // does nothing, and an empty `meanwhile` that nobody else writes. `atEnd` is what the profile
  // must hold after Exit().
  const struct {
    const char* what;
    const char* name;
    std::optional<Value> atStart;
    std::function<void(CQuipsterDoc&)> run;
    std::optional<Value> meanwhile;
    Value atEnd;
  } cases[] = {
      {"changed", "frequency", 2, [](CQuipsterDoc& d) { d.SetFrequency(4); }, 3, 4},
      {"unchanged", "frequency", 2, nullptr, 3, 3},
      {"changed and back", "frequency", 2, [](CQuipsterDoc& d) { d.SetFrequency(4); d.SetFrequency(2); }, 3, 3},
      {"absent", "frequency", std::nullopt, nullptr, std::nullopt, 2},
      {"absent, then written by another", "frequency", std::nullopt, nullptr, 4, 4},
      {"out of range", "frequency", 9, nullptr, std::nullopt, 9},
      {"not as written", "HTMLCut", 7, nullptr, std::nullopt, 1},
      {"not as written, then written by another", "HTMLCut", 7, nullptr, 0, 0},
      {"absent strip", "CPPCut", std::nullopt, nullptr, std::nullopt, 0},
      {"mode file gone", "modeFilePath", gone, nullptr, std::nullopt, gone},
      {"mode file gone, another chose one", "modeFilePath", gone, nullptr, other, other},
  };
  for (const auto& c : cases) {
    profile.sections.clear();
    if (c.atStart) profile.sections["Settings"][c.name] = *c.atStart;
    ASSERT_TRUE(Start());
    if (c.run) c.run(*document);
    // This has to fall between Start() and Exit(): the document has read its values by then and
    // has not yet written them.
    if (c.meanwhile) profile.sections["Settings"][c.name] = *c.meanwhile;
    Exit();
    EXPECT_EQ(Settings().at(c.name), c.atEnd) << c.what;
  }
}

TEST_F(Lifecycle, AModeFileWithABadLineIsReportedAndKeptAsFarAsItWent) {
  // The capital R makes the third line unreadable. The rule before it is kept and the good line
  // after it is not reached, hence the name "half" and one rule instead of two.
  const std::string path = dir.Write("bad.mode", "n half\r\nr a b\r\nR c d\r\nr e f\r\n");
  profile.WriteString("Settings", "modeFilePath", path);
  ASSERT_TRUE(Start());
  // The message comes before the title, as the mode is loaded before the first document is set up.
  // It quotes the line without its line ending.
  EXPECT_EQ(Take(), (Events{"message 第3行で読み込みエラーが起きました。\n" + path + ": 「R c d」", "title 無題",
                            "initial update"}));
  EXPECT_EQ(document->GetMode().GetName(), "half");
  EXPECT_EQ(document->GetMode().GetRules().size(), 1u);
  Exit();
  EXPECT_EQ(Settings().at("modeFilePath"), CMemorySettingsStore::Value(path));
}

TEST_F(Lifecycle, CurrentDirectoryIsEnteredAfterTheModeIsLoaded) {
  const fs::path start = fs::current_path();
  fs::create_directory(dir.Path() / "work");
  fs::current_path(dir.Path());
  dir.Write("relative.mode", "n found\n");
  profile.WriteString("Settings", "modeFilePath", "relative.mode");
  // "noSet" in either case and the empty string leave the directory alone; only "work" is entered.
  // As "relative.mode" lies in the parent of "work", it is found in that last round only if the
  // mode is loaded before the directory changes.
  for (const std::string value : {"noSet", "NOSET", "", "work"}) {
    fs::current_path(dir.Path());
    profile.WriteString("Settings", "CurrentDirectory", value);
    ASSERT_TRUE(Start());
    EXPECT_EQ(document->GetMode().GetName(), "found") << value;
    EXPECT_EQ(fs::current_path(), value == "work" ? dir.Path() / "work" : dir.Path()) << value;
    Exit();
  }
  // Two events for each of the four runs and no message, so the relative mode path was found every
  // time.
  EXPECT_EQ(Take(), Events({"title 無題", "initial update", "title 無題", "initial update", "title 無題",
                                "initial update", "title 無題", "initial update"}));
  EXPECT_EQ(Settings().at("CurrentDirectory"), CMemorySettingsStore::Value(std::string("work")))
      << "read, never written";
  fs::current_path(start);
}

TEST_F(Lifecycle, StartUpWithoutAFileShowsNothingAndMakesTheViewReadOnly) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Take(), (Events{"title 無題", "initial update"}));
  EXPECT_TRUE(document->IsViewReady());
  EXPECT_TRUE(view.readOnly);
  EXPECT_EQ(view.text, "");
  EXPECT_EQ(document->GetPathName(), "");
}

TEST_F(Lifecycle, StartUpWithAFileReadsItOnceAndTransformsThat) {
  UseDeterministicMode();
  const std::string read = Sjis("晴れ。\r\n雨。");
  const std::string path = dir.Write("diary.txt", read);
  CReadCounter reads(path);
  ASSERT_TRUE(reads.Watching());
  ASSERT_TRUE(Start(path));
  // The text shown at first and the text transformed come from a single read. A second read could
  // find a changed file, and a pipe would have nothing more to give.
  EXPECT_EQ(reads.Take(), 1);
  // The order is part of what is tested: the untouched text is shown and the window set up before
  // the pass begins, and the rewritten text replaces it while the progress display is still up.
  EXPECT_EQ(Take(), (Events{"text " + read, "title diary.txt", "initial update", "progress shown",
                            "text " + Sjis("晴れ（笑）。\r\n雨（笑）。"), "progress closed after 20 steps"}));
  EXPECT_EQ(document->GetPathName(), path);
  EXPECT_TRUE(view.readOnly);
  EXPECT_EQ(recentFiles.Entries(), std::vector<std::string>{path});
  document->OnReload();
  EXPECT_EQ(reads.Take(), 1) << "Reload reads the file anew";
}

// Writes `text` to the named pipe at `path` once a reader has opened it
// (waiting for one up to a second), then watches for a while whether anyone
// opens it to read again: such a reader gets an empty text at once, rather
// than waiting for ever. True when nobody did.
bool WriteOnceToPipe(const std::string& path, const std::string& text) {
  // Opening a named pipe for writing without blocking fails as long as no reader has it open, so
  // success here means that a reader has come. Tries are 10 ms apart: 100 of them wait about a
  // second, 30 about 300 ms.
  const auto openForWriting = [&](int tries) {
    for (int i = 0; i < tries; ++i) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) return fd;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  };
  const int fd = openForWriting(100);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  // Time for the first reader to take the text and let go.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A second reader shows itself by letting this open succeed. Closing again at once ends its wait
  // with an empty text, and the function then returns false.
  const int again = openForWriting(30);
  if (again >= 0) ::close(again);
  return written && again < 0;
}

TEST_F(Lifecycle, StartUpWithANamedPipeReadsItOnceAndTransformsThat) {
  UseDeterministicMode();
  const std::string pipe = (dir.Path() / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  CReadCounter reads(pipe);
  ASSERT_TRUE(reads.Watching());
  bool readOnce = false;
  // The writer needs a thread of its own: Start() reads the pipe on this one, and the writer's
  // open succeeds only once that reader is there. `readOnce` is written by the thread and may be
  // read only after join().
  std::thread writer([&] { readOnce = WriteOnceToPipe(pipe, Sjis("晴れ。")); });
  // The result is kept and checked after join(). An ASSERT here could leave the test with the
  // thread still joinable, which would end the whole program.
  const bool started = Start(pipe);
  writer.join();
  EXPECT_TRUE(started);
  EXPECT_TRUE(readOnce) << "the pipe was opened a second time";
  EXPECT_EQ(reads.Take(), 1);
  EXPECT_EQ(Take(), (Events{"text " + Sjis("晴れ。"), "title pipe", "initial update", "progress shown",
                            "text " + Sjis("晴れ（笑）。"), "progress closed after 20 steps"}));
}

// Runs `operation`; should it outlast `deadline`, calls `rescue` until it
// ends (a writer that comes to the pipe it waits on, say), so that a test of
// something that must not block fails on the time instead of hanging. How
// long the operation took.
std::chrono::milliseconds TimedWithRescue(std::chrono::milliseconds deadline, const std::function<void()>& operation,
                                          const std::function<void()>& rescue) {
  // Shared by the two threads: the caller sets it when the operation has returned, and the rescuer
  // polls it every 10 ms, both while waiting for the deadline and between rescues.
  std::atomic<bool> done{false};
  std::thread rescuer([&] {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // One call might not be enough, as the operation may start to wait again after it, so rescues
    // go on until it ends. They run on the rescuer's thread while the operation is still running,
    // so `rescue` must bear being called repeatedly and alongside it.
    while (!done) {
      rescue();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  operation();
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  // After the join no rescue can be running any more, so callers may look at variables that their
  // `rescue` changes. The time was taken before it and does not include the wait for the rescuer.
  rescuer.join();
  return std::chrono::duration_cast<std::chrono::milliseconds>(took);
}

// Comes to the named pipe at `path` as a writer and leaves at once: a reader
// waiting for a writer goes on, and finds the pipe at its end.
void VisitAsWriter(const std::string& path) {
  // With no reader waiting the open fails and nothing happens, which makes this fit to be called
  // over and over as a rescue.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

// Works for a path that exists and for one that does not, since removing a missing file is no
// error. ASSERT needs a function returning void, and a failure leaves only this function, not the
// test that called it.
void MakePipeOf(const std::string& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

constexpr std::chrono::milliseconds kPipeDeadline(2000);

// A pipe without a writer would hold a blocking open for ever. Both ways to it are tried: Reload,
// where the open document's own path has become a pipe, and Open on another path. Each must give
// one message and leave text, path and title alone.
TEST_F(Lifecycle, ANamedPipeNobodyWritesToIsRefusedInsteadOfWaitedFor) {
  UseDeterministicMode();
  const std::string path = dir.Write("doc.txt", Sjis("あ。"));
  const std::string other = (dir.Path() / "other.txt").string();
  ASSERT_TRUE(Start(path));
  MakePipeOf(path);
  MakePipeOf(other);
  const struct {
    const char* what;
    std::string pipe;
    std::function<void()> open;
  } cases[] = {
      {"Reload", path, [&] { document->OnReload(); }},
      {"Open", other, [&] { EXPECT_FALSE(manager->FileOpen(other)); }},
  };
  for (const auto& c : cases) {
    // Drops the events of the start and of the round before, so that the message is the only event
    // this round may show.
    Take();
    const auto took = TimedWithRescue(kPipeDeadline, c.open, [&] { VisitAsWriter(c.pipe); });
    EXPECT_LT(took, kPipeDeadline) << c.what;
    EXPECT_EQ(Take(), Events{"message " + c.pipe + " に書き込んでいるﾌﾟﾛｸﾞﾗﾑがないため読み込めません。"}) << c.what;
    EXPECT_EQ(view.text, Sjis("あ（笑）。")) << c.what;
    EXPECT_EQ(document->GetPathName(), path) << c.what;
    EXPECT_EQ(window.title, "doc.txt") << c.what;
  }
}

TEST_F(Lifecycle, APipeWhoseWriterIsSlowIsWaitedForWhileTheWindowGoesOn) {
  UseDeterministicMode();
  const std::string path = dir.Write("doc.txt", Sjis("あ。"));
  ASSERT_TRUE(Start(path));
  MakePipeOf(path);
  // Open for reading too, so that the writer need not wait for a reader.
  const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  std::thread late([&] {
    // While the descriptor is open the pipe has a writer, so Reload waits instead of refusing it.
    // The 300 ms of silence make that wait last several slices, and the close after the write
    // tells the reader that the text is complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string text = Sjis("晴れ。");
    EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(writer);
  });
  document->OnReload();
  late.join();
  EXPECT_EQ(view.text, Sjis("晴れ（笑）。"));
  EXPECT_EQ(window.waits, 1);
  EXPECT_EQ(window.waitedFor, path);
  EXPECT_GE(window.waitSlices, 2) << "waited in slices, the window going on between them";
}

TEST_F(Lifecycle, GivingUpTheWaitForAPipeChangesNothing) {
  UseDeterministicMode();
  const std::string path = dir.Write("doc.txt", Sjis("あ。"));
  const std::string other = dir.Write("other.txt", Sjis("い。"));
  ASSERT_TRUE(Start(path));
  // Opening a second file puts it at the top of the recent list and `path` at index 1, which is
  // the entry opened below. By then that path is a pipe.
  ASSERT_TRUE(manager->FileOpen(other));
  MakePipeOf(path);
  int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);  // there, and never writing
  ASSERT_GE(writer, 0);
  window.cancelAfterSlices = 3;
  Take();
  bool opened = true;
  // The rescue closes the only writer, so a wait that ignored the cancel would still end.
  // exchange() leaves -1 behind: further rescues close nothing real, and the line after the call
  // closes the descriptor only if no rescue did.
  const auto took = TimedWithRescue(
      kPipeDeadline, [&] { opened = manager->OpenRecentFile(1); },
      [&] { ::close(std::exchange(writer, -1)); });
  if (writer >= 0) ::close(writer);
  EXPECT_LT(took, kPipeDeadline);
  EXPECT_FALSE(opened);
  EXPECT_EQ(window.waitSlices, 3);
  EXPECT_TRUE(Take().empty()) << "nothing told, nothing read";
  EXPECT_EQ(view.text, Sjis("い（笑）。"));
  EXPECT_EQ(document->GetPathName(), other);
  // Giving up is not a failed open: a recent file that cannot be found is dropped from the list,
  // but this one remains.
  EXPECT_EQ(recentFiles.Entries(), (std::vector<std::string>{other, path})) << "the entry stays";
}

// As `quipster <(command)` gives it: a pipe whose writer may well be gone by
// the time it is read, which then holds all there is.
TEST_F(Lifecycle, StartUpFromAShellsPipeReadsWhatItHolds) {
  UseDeterministicMode();
  // An empty pipe whose writer has gone opens as an empty document without a message, unlike a
  // named pipe that nobody has open for writing, which is refused.
  for (const std::string& text : {Sjis("晴れ。"), std::string()}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    // The path names a descriptor of this very process, so the reading end must stay open until
    // Start() has returned. The writing end is closed already, so the reader meets the end of the
    // text at once and never has to wait.
    EXPECT_TRUE(Start("/dev/fd/" + std::to_string(ends[0])));
    ::close(ends[0]);
    EXPECT_EQ(view.text, text.empty() ? "" : Sjis("晴れ（笑）。"));
    for (const std::string& event : Take()) EXPECT_FALSE(event.starts_with("message")) << event;
    EXPECT_EQ(window.waits, 0);
    Exit();
  }
}

TEST_F(Lifecycle, StartUpWithAFileThatCannotBeOpenedFails) {
  const std::string path = (dir.Path() / "gone.txt").string();
  EXPECT_FALSE(Start(path));
  // Nothing but the message: no title is set and the view gets no first update when start-up
  // fails.
  EXPECT_EQ(Take(), (Events{"message " + path + " が見つかりません。"}));
}

TEST_F(Lifecycle, NewShowsTheJokeWithAPauseAndKeepsTheText) {
  UseDeterministicMode();
  const std::string path = dir.Write("a.txt", Sjis("あ。"));
  ASSERT_TRUE(Start(path));
  Take();
  manager->FileNew();
  // There is no "text" event, so the view is not told to show anything new and keeps the old text.
  // The path is cleared all the same, which is why the reload that follows finds nothing to do.
  EXPECT_EQ(Take(), (Events{"title 無題", kVirus, "pause 5000", kJoke, "initial update"}));
  EXPECT_EQ(view.text, Sjis("あ（笑）。"));
  EXPECT_EQ(document->GetPathName(), "");
  document->OnReload();
  EXPECT_TRUE(Take().empty()) << "nothing to reload";
}

TEST_F(Lifecycle, OpeningTheOpenFileOnlyActivatesTheWindow) {
  UseDeterministicMode();
  const std::string path = dir.Write("a.txt", Sjis("あ。"));
  dir.Write("A.txt", Sjis("い。"));
  ASSERT_TRUE(Start(path));
  Take();
  // The relative spellings below are resolved against the working directory, while the document
  // was opened by its absolute path. Four spellings of one file must all be recognised, and the
  // lone "activate" shows that it was not read again.
  fs::current_path(dir.Path());
  for (const std::string& same : {path, std::string("a.txt"), std::string("./a.txt"), "../" + dir.Path().filename().string() + "/a.txt"}) {
    EXPECT_TRUE(manager->FileOpen(same));
    EXPECT_EQ(Take(), Events{"activate"}) << same;
  }
  EXPECT_TRUE(manager->FileOpen("A.txt")) << "another file: case matters";
  EXPECT_EQ(view.text, Sjis("い（笑）。"));
  EXPECT_EQ(window.title, "A.txt");
  document->OnReload();
  EXPECT_EQ(Take().back(), "progress closed after 20 steps") << "Reload transforms the file again";
}

TEST_F(Lifecycle, AFailedOpenTellsWhyAndResetsTheDocumentOnlyWhenTheReadFailed) {
  UseDeterministicMode();
  const std::string good = dir.Write("good.txt", Sjis("あ。"));
  fs::create_directory(dir.Path() / "folder");
  const std::string folder = (dir.Path() / "folder").string();
  const std::string missing = (dir.Path() / "missing.txt").string();
  const std::string noFolder = (dir.Path() / "nowhere" / "x.txt").string();
  // One byte over the limit. This file can be opened and is refused only on reading, which makes
  // it the one row that resets the document.
  const std::string big = SparseFile(dir, "big.txt", CQuipsterDoc::kMaxTextLength + 1);
  const Events asNew = {"title 無題", kVirus, "pause 5000", kJoke, "initial update"};
  const struct {
    std::string path;
    std::string message;
    bool opened;  // the file could be opened, and then not read whole
  } cases[] = {
      {missing, missing + " が見つかりません。", false},
      {noFolder, noFolder + " は無効なﾊﾟｽです。", false},
      {folder, folder + " へのｱｸｾｽは拒否されました。", false},
      {big, "ﾌｧｲﾙが大きすぎて開けません。", true},
  };
  ASSERT_TRUE(Start(good));
  for (const auto& c : cases) {
    // Gives every row the same starting point. Where the row before kept the document this only
    // activates the window, but after a reset it would open the file anew.
    ASSERT_TRUE(manager->FileOpen(good));
    Take();
    EXPECT_FALSE(manager->FileOpen(c.path));
    Events expected = {"message " + c.message};
    // A failure after the file was opened goes on to a new document, with the same events as File
    // New. The other rows stop at the message and keep path and title.
    if (c.opened) expected.insert(expected.end(), asNew.begin(), asNew.end());
    EXPECT_EQ(Take(), expected) << c.path;
    EXPECT_EQ(view.text, Sjis("あ（笑）。")) << "the view keeps its text";
    EXPECT_EQ(document->GetPathName(), c.opened ? "" : good) << c.path;
    EXPECT_EQ(window.title, c.opened ? "無題" : "good.txt") << c.path;
    EXPECT_FALSE(document->IsModified());
  }
}

TEST_F(Lifecycle, APassThatOutgrowsMemoryEndsTheOpenAndKeepsEverything) {
  if (!CAddressSpaceLimit::Possible()) GTEST_SKIP() << "no address space limit under this sanitizer";
  // Every "x" becomes 64 KiB: a megabyte of them would take 64 GiB.
  profile.WriteString("Settings", "modeFilePath", dir.Write("huge.mode", "r x " + std::string(65536, 'y') + "\n"));
  profile.WriteInt("Settings", "frequency", 4);
  const std::string good = dir.Write("good.txt", "good");
  const std::string runaway = dir.Write("runaway.txt", std::string(std::size_t{1} << 20, 'x'));
  ASSERT_TRUE(Start(good));
  Take();
  bool ended = true;
  {
    // The inner block lifts the limit before the checks, which need memory themselves. 128 MiB
    // leaves room for the megabyte read but not for the 64 GiB the pass would produce.
    CAddressSpaceLimit limit(std::size_t{128} << 20);
    // As the viewer runs each command.
    ended = RunCommand(messages, [&] { manager->FileOpen(runaway); });
  }
  EXPECT_FALSE(ended) << "the command ran out of memory";
  const Events events = Take();
  // The next check steps back two from the end, which needs at least two events to be there.
  ASSERT_GE(events.size(), 2u);
  // The last steps are the recovery: the view is given the old text again, and only then is the
  // user told. "good" contains no x, so the mode left it as it was when it was first opened.
  EXPECT_EQ(Events(events.end() - 2, events.end()), (Events{"text good", "message メモリが足りません。"}));
  EXPECT_EQ(view.text, "good");
  EXPECT_EQ(document->GetPathName(), good);
  EXPECT_EQ(window.title, "good.txt");
  EXPECT_FALSE(document->IsModified());
}

TEST_F(Lifecycle, ReloadOfADeletedFileKeepsEverything) {
  UseDeterministicMode();
  const std::string path = dir.Write("a.txt", Sjis("あ。"));
  ASSERT_TRUE(Start(path));
  Take();
  fs::remove(path);
  document->OnReload();
  EXPECT_EQ(Take(), (Events{"message " + path + " が見つかりません。"}));
  EXPECT_EQ(view.text, Sjis("あ（笑）。"));
  EXPECT_EQ(document->GetPathName(), path);
  EXPECT_EQ(document->GetTitle(), "a.txt");
  EXPECT_FALSE(document->IsModified());
}

TEST_F(Lifecycle, TheSizeLimitZeroBytesAndEmptyFiles) {
  profile.WriteString("Settings", "modeFilePath", dir.Write("none.mode", ""));  // no rules: text unchanged
  const struct {
    std::string content;
    // This is the total length the file is stretched to, not a number of zeros; 0 leaves the
    // content as written.
    std::size_t zerosAfter;  // a file that long, its content then zero bytes
    bool opens;
    std::string shown;
  } cases[] = {
      {"x", CQuipsterDoc::kMaxTextLength + 1, false, "before"},
      {std::string("ab\0cd", 5), 0, true, "ab"},
      {"", 0, true, ""},
  };
  ASSERT_TRUE(Start());
  for (const auto& c : cases) {
    view.text = "before";
    const std::string path = dir.Write("t.txt", c.content);
    if (c.zerosAfter > 0) fs::resize_file(path, c.zerosAfter);
    // All rows use the same path, and opening the file that is already open only activates the
    // window. New makes the document forget the path, so each row is really read. It keeps the
    // view's text, so the refused row must still show "before".
    manager->FileNew();
    EXPECT_EQ(manager->FileOpen(path), c.opens) << c.content;
    EXPECT_EQ(view.text, c.shown) << c.content;
  }
}

// Each encoding is shown as itself and rewritten with the mode written in
// it, and Save As writes its own bytes: what no rule touched byte for byte,
// UTF-16 with its byte-order mark and byte order.
TEST_F(Lifecycle, EachEncodingIsRewrittenAndSavedInItsOwnBytes) {
  UseDeterministicMode();
  const std::string text = "い\r\nあ。";
  const std::string rewritten = "い\r\nあ（笑）。";
  const struct {
    const char* codec;
    std::string mark;
    CTextEncoding shown;
  } cases[] = {
      {"CP932", "", CTextEncoding::kCp932},
      {"UTF-8", "", CTextEncoding::kUtf8},
      {"EUC-JP-MS", "", CTextEncoding::kEucJp},
      {"UTF-16LE", "\xFF\xFE", CTextEncoding::kUtf16Le},
      {"UTF-16BE", "\xFE\xFF", CTextEncoding::kUtf16Be},
  };
  ASSERT_TRUE(Start());
  for (const auto& c : cases) {
    // The name is the same each round but the file is read each time, because the Save As of the
    // round before moved the document on to saved.txt.
    const std::string path = dir.Write("in.txt", c.mark + testing_cp932::Convert(text, "UTF-8", c.codec));
    ASSERT_TRUE(manager->FileOpen(path)) << c.codec;
    EXPECT_EQ(document->GetEncoding(), c.shown) << c.codec;
    EXPECT_EQ(view.encoding, c.shown) << c.codec;
    const std::string saved = (dir.Path() / "saved.txt").string();
    ASSERT_TRUE(manager->FileSaveAs(saved)) << c.codec;
    // Only the inserted （笑） may differ from the input. The mark is expected once at the front, and
    // the \r\n must survive in the file's own encoding.
    EXPECT_EQ(CTempDir::Read(saved), c.mark + testing_cp932::Convert(rewritten, "UTF-8", c.codec)) << c.codec;
    EXPECT_EQ(window.statusNote, "") << c.codec;
  }
}

// Told in the status bar, with no message: the view ends at a zero byte,
// or no encoding reads the file (shown as Shift_JIS); the next file that is
// neither clears the note.
TEST_F(Lifecycle, AFileCutAtAZeroByteOrInNoEncodingIsSaidInTheStatusBar) {
  const struct {
    std::string content;
    std::string note;
  } cases[] = {
      {std::string("ab\0cd", 5), "ゼロのバイトの手前までを表示しています（3 バイト目）"},
      {std::string("\xFF\xFE" "a\0\0\0b\0", 8), "ゼロのバイトの手前までを表示しています（5 バイト目）"},
      {"abc\xFF", "文字コードを判別できませんでした"},
      {std::string("a\xFF\0", 3), "ゼロのバイトの手前までを表示しています（3 バイト目）　文字コードを判別できませんでした"},
      {"plain", ""},
  };
  ASSERT_TRUE(Start());
  int number = 0;
  for (const auto& c : cases) {
    Take();
    // A new name each round makes every open a real one, so the note belongs to this row's file.
    // The last, plain one shows that an earlier note is cleared.
    ASSERT_TRUE(manager->FileOpen(dir.Write(std::to_string(++number) + ".txt", c.content)));
    EXPECT_EQ(window.statusNote, c.note) << c.content;
    for (const std::string& event : Take()) EXPECT_FALSE(event.starts_with("message")) << event;
  }
  EXPECT_EQ(document->GetEncoding(), CTextEncoding::kCp932);
}

TEST_F(Lifecycle, AUtf16FileWithAUnitThatIsNoCharacterIsRefusedAndNothingIsLost) {
  UseDeterministicMode();
  const std::string good = dir.Write("good.txt", Sjis("あ。"));
  // Little-endian after the mark: "a" is bytes 3 and 4, then 3D D8 is the unit D83D, the first
  // half of a surrogate pair, followed by "b" instead of its second half. The message therefore
  // names byte 5. Unlike a file that is too large, this one leaves the document in place.
  const std::string bad = dir.Write("bad.txt", std::string("\xFF\xFE" "a\0\x3D\xD8" "b\0", 8));
  ASSERT_TRUE(Start(good));
  Take();
  EXPECT_FALSE(manager->FileOpen(bad));
  EXPECT_EQ(Take(), (Events{"message " + bad +
                            " は UTF-16 として読めません（5 バイト目が文字になりません: "
                            "対のないサロゲートか、半端なバイトです）。"}));
  EXPECT_EQ(view.text, Sjis("あ（笑）。"));
  EXPECT_EQ(document->GetPathName(), good);
  EXPECT_EQ(document->GetEncoding(), CTextEncoding::kCp932);
}

// Far more than a screen and far less than the limit: every line is
// rewritten, and Save As writes every one of them.
TEST_F(Lifecycle, ALongFileOpensWholeAndSaveAsWritesItAllRewritten) {
  UseDeterministicMode();
  constexpr std::size_t kLength = std::size_t{64} << 20;
  const std::string line = Sjis("行目です。") + "\r\n";
  const std::string lineRewritten = Sjis("行目です（笑）。") + "\r\n";
  std::string text;
  std::string rewritten;
  // Each line carries its own number, so a line lost, doubled or moved changes the bytes and not
  // just the length. The expected text is built alongside, line by line.
  for (int number = 0; text.size() < kLength; ++number) {
    text += std::to_string(number) + line;
    rewritten += std::to_string(number) + lineRewritten;
  }
  const std::string path = dir.Write("long.txt", text);
  // Gives the 64 MiB back before the document loads its own copy.
  text = std::string();
  ASSERT_TRUE(Start(path));
  Take();
  const std::string saved = (dir.Path() / "saved.txt").string();
  ASSERT_TRUE(manager->FileSaveAs(saved));
  const std::string written = CTempDir::Read(saved);
  // The sizes must agree before the comparison: mismatch() is told only where the second text
  // begins and would run past its end if it were shorter. The last check reports a position, where
  // comparing the strings would print both of them on a failure.
  ASSERT_EQ(written.size(), rewritten.size());
  const auto differs = std::mismatch(written.begin(), written.end(), rewritten.begin()).first;
  EXPECT_TRUE(differs == written.end()) << "differs from byte " << differs - written.begin();
}

TEST_F(Lifecycle, SaveAsWritesTheShownTextAndReloadTransformsItAgain) {
  UseDeterministicMode();
  const std::string path = dir.Write("a.txt", Sjis("あ。"));
  ASSERT_TRUE(Start(path));
  const std::string saved = (dir.Path() / "saved.txt").string();
  ASSERT_TRUE(manager->FileSaveAs(saved));
  EXPECT_EQ(CTempDir::Read(saved), Sjis("あ（笑）。"));
  EXPECT_EQ(CTempDir::Read(path), Sjis("あ。")) << "the opened file is never written";
  EXPECT_EQ(document->GetPathName(), saved);
  EXPECT_EQ(window.title, "saved.txt");
  EXPECT_EQ(recentFiles.Entries(), (std::vector<std::string>{saved, path}));
  document->OnReload();
  // After Save As the document is the saved file, which is already rewritten, so Reload passes
  // over it a second time and （笑） appears twice.
  EXPECT_EQ(view.text, Sjis("あ（笑）（笑）。"));
}

TEST_F(Lifecycle, AFailedSaveAsLeavesTheOldFileAndTheDocumentAsTheyWere) {
  UseDeterministicMode();
  const std::string path = dir.Write("a.txt", std::string(100000, 'x') + Sjis("。"));
  ASSERT_TRUE(Start(path));
  const std::string old = dir.Write("old.txt", "the old file");
  Take();

  // A file size limit makes the write fail halfway, as a full disk would.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // Only the soft limit is lowered, so it can be raised again afterwards. The text is over 100000
  // bytes, so a write stops at 4096.
  small.rlim_cur = 4096;
  // Going over the limit also raises SIGXFSZ, which by default ends the process. Ignored, it lets
  // the write fail with an error that Save As can report. The limit is lifted before the old
  // handler returns, so that handler never meets the small limit.
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = manager->FileSaveAs(old);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(Take(), (Events{"message ﾃﾞｨｽｸに空きがないため " + old + " を保存できませんでした。元のﾌｧｲﾙはそのままです。"}));
  EXPECT_EQ(CTempDir::Read(old), "the old file");
  // The three are m.mode, a.txt and old.txt; a half-written file left in the folder would be a
  // fourth.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3) << "nothing left behind";
  EXPECT_EQ(document->GetPathName(), path);
  EXPECT_EQ(document->GetTitle(), "a.txt");

  const std::string nowhere = (dir.Path() / "gone" / "b.txt").string();
  EXPECT_FALSE(manager->FileSaveAs(nowhere));
  EXPECT_EQ(Take(), (Events{"message " + nowhere + " は無効なﾊﾟｽです。"}));
  EXPECT_EQ(recentFiles.Entries(), std::vector<std::string>{path});
}

TEST_F(Lifecycle, TheRecentFileListSurvivesARunAndForgetsFilesThatFail) {
  UseDeterministicMode();
  std::vector<std::string> paths;
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) paths.push_back(dir.Write(name, "x"));
  ASSERT_TRUE(Start(paths[0]));
  for (std::size_t i = 1; i < paths.size(); ++i) ASSERT_TRUE(manager->FileOpen(paths[i]));
  ASSERT_TRUE(manager->FileOpen(paths[2]));  // again: to the top
  Exit();
  // The list holds four entries. Opening 1 to 5 in turn leaves 5, 4, 3, 2, with 1 pushed out;
  // opening 3 again moves it to the top without doubling it, which gives 3, 5, 4, 2.
  const std::vector<std::string> expected = {paths[2], paths[4], paths[3], paths[1]};

  ASSERT_TRUE(Start());
  EXPECT_EQ(recentFiles.Entries(), expected);
  fs::remove(paths[3]);
  Take();
  // Index 2 is 4.txt, which has just been deleted. The failure removes the entry, so 2.txt moves
  // up and the same index now opens that.
  EXPECT_FALSE(manager->OpenRecentFile(2));
  EXPECT_EQ(Take().front(), "message " + paths[3] + " が見つかりません。");
  EXPECT_TRUE(manager->OpenRecentFile(2));  // now paths[1]
  EXPECT_EQ(document->GetPathName(), paths[1]);
  Exit();
  // 2.txt went to the top when it was opened, followed by 3 and 5. The whole section is compared,
  // so a "File4" remaining from the run before would fail here.
  EXPECT_EQ(profile.sections["Recent File List"],
            (CMemorySettingsStore::Section{{"File1", paths[1]}, {"File2", paths[2]}, {"File3", paths[4]}}));
}

}  // namespace

namespace {

// Plays the settings dialog's part: does `act` to the mode and values, then
// ends with OK or Cancel.
class CScriptedSettingsDialog final : public CSettingsDialogRunner {
 public:
  CScriptedSettingsDialog(bool ok, std::function<void(CMode&, CSettingsValues&)> act)
      : m_bOk(ok), m_act(std::move(act)) {}
  // The edits to the values go into a copy and reach the caller only on OK. Those to the mode act
  // on the document's own mode at once, so after Cancel it is the document that has to undo them.
  // `shown` keeps what the dialog was given, before any edit.
  bool RunSettingsDialog(CMode& mode, CSettingsValues& values) override {
    shown = values;
    CSettingsValues edited = values;
    if (m_act) m_act(mode, edited);
    if (m_bOk) values = edited;
    return m_bOk;
  }
  CSettingsValues shown;

 private:
  bool m_bOk;
  std::function<void(CMode&, CSettingsValues&)> m_act;
};

// Reading the document's own file again keeps the reader where they were;
// another file starts at its top, and a reload that fails changes nothing.
TEST_F(Lifecycle, ReadingTheFileAgainKeepsTheReadersPlace) {
  UseDeterministicMode();
  const std::string path = dir.Write("a.txt", Sjis("あ。\r\nい。"));
  const std::string other = dir.Write("b.txt", Sjis("う。"));
  ASSERT_TRUE(Start(path));
  using Place = CTextView::CPlace;
  const std::vector<Place> none;
  EXPECT_EQ(view.shownPlaces, none) << "the first display keeps no place: a text set anew shows from its start";
  view.place = {1, 3};
  document->OnReload();
  CScriptedSettingsDialog ok(true, nullptr);
  document->OnSettings(ok);
  document->ChooseEncoding(CTextEncoding::kUtf8);
  // Reload, OK in the settings and a newly chosen encoding each read the file again, and each must
  // pass on the reader's place: three times the same {1, 3}.
  EXPECT_EQ(view.shownPlaces, std::vector<Place>(3, Place{1, 3}));
  view.shownPlaces.clear();
  ASSERT_TRUE(manager->FileOpen(other));
  // Neither step may add a place: b.txt is another file and starts at its top, and the reload
  // after its removal fails before anything is shown.
  fs::remove(other);
  document->OnReload();
  EXPECT_EQ(view.shownPlaces, none);
}

TEST_F(Lifecycle, SettingsOkTakesTheValuesAndTransformsTheFileAfresh) {
  UseDeterministicMode();
  const std::string path = dir.Write("a.txt", Sjis("あ。<b>"));
  ASSERT_TRUE(Start(path));
  Take();
  CScriptedSettingsDialog unchanged(true, nullptr);
  document->OnSettings(unchanged);
  EXPECT_EQ(unchanged.shown.frequency, 4);
  EXPECT_EQ(Take(), (Events{"text before pass " + Sjis("あ。<b>"), "progress shown", "text " + Sjis("あ（笑）。<b>"),
                            "progress closed after 20 steps"}))
      << "read and transformed again, though nothing changed";

  CScriptedSettingsDialog tags(true, [](CMode&, CSettingsValues& values) {
    // Frequency, HTML and C++ in that order, as the checks below show: -1 for the level, with only
    // the HTML strip on.
    values = {-1, true, false};  // no level chosen
  });
  document->OnSettings(tags);
  EXPECT_EQ(document->GetFrequency(), -1);
  EXPECT_TRUE(document->GetHtmlCut());
  // Just the end is compared, as the mode gives a fixed result only at level 4 and the level is
  // now -1. 。 takes two bytes in Shift_JIS; had the tag stayed, the last two would be "b>".
  EXPECT_EQ(view.text.substr(view.text.size() - 2), Sjis("。")) << "tags stripped";
  Exit();
  EXPECT_EQ(Settings().at("frequency"), CMemorySettingsStore::Value(-1));
}

TEST_F(Lifecycle, SettingsCancelReadsThePreviousModeAgainAndTransformsNothing) {
  UseDeterministicMode();
  const std::string modePath = std::get<std::string>(profile.sections["Settings"]["modeFilePath"]);
  const std::string other = dir.Write("other.mode", "n other\nr x y\n");
  ASSERT_TRUE(Start(dir.Write("a.txt", Sjis("あ。"))));
  Take();
  CScriptedSettingsDialog loadThenCancel(false, [&](CMode& mode, CSettingsValues& values) {
    ASSERT_TRUE(mode.LoadFile(other).ok());
    values.frequency = 0;
  });
  // Written after the start, so the document still has the old version in memory. Finding the new
  // name after Cancel proves that the mode was read from its file again and not restored from a
  // copy.
  dir.Write("m.mode", "n changed on disk\nb " + Sjis("。 （笑）") + "\n");
  document->OnSettings(loadThenCancel);
  EXPECT_TRUE(Take().empty()) << "nothing shown, nothing transformed";
  EXPECT_EQ(document->GetMode().GetPath(), modePath);
  EXPECT_EQ(document->GetMode().GetName(), "changed on disk");
  EXPECT_EQ(document->GetFrequency(), 4);

  // With the file gone, Cancel cannot bring the mode back; it tells so and the built-in mode takes
  // over.
  std::filesystem::remove(modePath);
  CScriptedSettingsDialog cancel(false, nullptr);
  document->OnSettings(cancel);
  EXPECT_EQ(Take(), Events{"message キャンセル処理中にエラーが発生しました。"});
  EXPECT_EQ(document->GetMode().GetPath(), "????");
}

TEST_F(Lifecycle, AModeLoadedInTheSettingsReachesTheProfileAtExit) {
  const std::string other = dir.Write("other.mode", "n other\nr x y\n");
  ASSERT_TRUE(Start());
  CScriptedSettingsDialog load(true, [&](CMode& mode, CSettingsValues&) { ASSERT_TRUE(mode.LoadFile(other).ok()); });
  document->OnSettings(load);
  EXPECT_EQ(Settings().count("modeFilePath"), 0u) << "not before exit";
  Exit();
  EXPECT_EQ(Settings().at("modeFilePath"), CMemorySettingsStore::Value(other));
}

TEST_F(Lifecycle, AModeFileTooLargeForMemoryIsToldAndChangesNothing) {
  if (!CAddressSpaceLimit::Possible()) GTEST_SKIP() << "no address space limit under this sanitizer";
  const auto makeHuge = [&](const std::string& name) {
    const std::string path = (dir.Path() / name).string();
    // The file has no line break, so reading its one line needs a gigabyte, far more than the
    // limit set below allows. Used on an existing name, this replaces the content.
    fs::resize_file(dir.Write(name, ""), std::uintmax_t{1} << 30);  // one line of a gigabyte of zeros, sparse
    return path;
  };
  profile.WriteString("Settings", "modeFilePath", makeHuge("huge.mode"));
  {
    CAddressSpaceLimit limit(std::size_t{128} << 20);
    ASSERT_TRUE(Start());
  }
  EXPECT_EQ(Take(), (Events{"message メモリが足りません。", "title 無題", "initial update"}));
  EXPECT_EQ(document->GetMode().GetPath(), "????") << "the built-in mode, whole";
  EXPECT_EQ(document->GetMode().GetRules().size(), 6u);

  // Cancel reads the mode in use again; when that runs out of memory, the
  // mode stays as it was before the dialog.
  const std::string modePath = dir.Write("m.mode", "n mine\nr a b\n");
  // Loads a small mode straight into the document, then the same file is made huge. The dialog
  // switches to the built-in mode and cancels, so reading the old one again must fail, and "mine"
  // can only come from what was kept in memory.
  ASSERT_TRUE(document->GetMode().LoadFile(modePath).ok());
  makeHuge("m.mode");
  CScriptedSettingsDialog cancel(false, [](CMode& mode, CSettingsValues&) { mode.LoadBuiltIn(); });
  {
    CAddressSpaceLimit limit(std::size_t{128} << 20);
    RunCommand(messages, [&] { document->OnSettings(cancel); });
  }
  EXPECT_EQ(Take(), Events{"message メモリが足りません。"});
  EXPECT_EQ(document->GetMode().GetName(), "mine");
  EXPECT_EQ(document->GetMode().GetPath(), modePath);
}

// A mode file that cannot be read at start-up (on a drive not mounted, say)
// stays the user's choice: the built-in mode stands in for it, as the status
// bar says, and the profile keeps its path until the user chooses a mode.
TEST_F(Lifecycle, AModeFileMissingAtStartUpIsKeptUntilTheUserChoosesAMode) {
  const std::string gone = (dir.Path() / "unmounted" / "mine.mode").string();
  const std::string other = dir.Write("other.mode", "n other\n");
  const std::string note = "組み込みモードで代用しています（モードファイル " + gone + " を読み込めません）。";
  const struct {
    const char* what;
    std::optional<CScriptedSettingsDialog> dialog;
    std::string stored;
  } cases[] = {
      {"no dialog", std::nullopt, gone},
      {"cancelled", CScriptedSettingsDialog(false, [](CMode& mode, CSettingsValues&) { mode.LoadBuiltIn(); }), gone},
      {"OK, the mode untouched", CScriptedSettingsDialog(true, [](CMode&, CSettingsValues& v) { v.frequency = 3; }),
       gone},
      {"OK, the built-in mode chosen", CScriptedSettingsDialog(true, [](CMode& mode, CSettingsValues&) { mode.LoadBuiltIn(); }),
       "????"},
      {"OK, another mode chosen",
       CScriptedSettingsDialog(true, [&](CMode& mode, CSettingsValues&) { ASSERT_TRUE(mode.LoadFile(other).ok()); }),
       other},
  };
  // By value: the table is const, but running the dialog changes it, as it records what it was
  // shown.
  for (auto c : cases) {
    profile.sections.clear();
    profile.WriteString("Settings", "modeFilePath", gone);
    // The window outlives the runs, so the note of the row before has to go, or it could pass for
    // one set by this start.
    window.statusNote.clear();
    ASSERT_TRUE(Start());
    EXPECT_EQ(document->GetMode().GetPath(), "????") << c.what;
    EXPECT_EQ(window.statusNote, note) << c.what;
    if (c.dialog) document->OnSettings(*c.dialog);
    // The note and the stored path go together: as long as the missing file remains the choice,
    // the bar goes on saying that another mode stands in for it.
    EXPECT_EQ(window.statusNote, c.stored == gone ? note : "") << c.what;
    Exit();
    EXPECT_EQ(Settings().at("modeFilePath"), CMemorySettingsStore::Value(c.stored)) << c.what;
  }
  for (const std::string& event : Take()) EXPECT_FALSE(event.starts_with("message")) << event;
}

TEST_F(Lifecycle, AProfileThatCannotBeWrittenIsToldInTheStatusBar) {
  const std::string gone = (dir.Path() / "gone.mode").string();
  profile.unwritable = "/home/me/.config/Papaya/Quipster.conf";
  ASSERT_TRUE(Start());
  const std::string unwritable = "設定は保存されません（/home/me/.config/Papaya/Quipster.conf に書き込めません）。";
  EXPECT_EQ(window.statusNote, unwritable);
  Exit();
  // Beside the note on the mode, after it.
  profile.WriteString("Settings", "modeFilePath", gone);
  ASSERT_TRUE(Start());
  // Both troubles are told in one note, joined by a full-width space, so neither hides the other.
  EXPECT_EQ(window.statusNote,
            "組み込みモードで代用しています（モードファイル " + gone + " を読み込めません）。　" + unwritable);
  for (const std::string& event : Take()) EXPECT_FALSE(event.starts_with("message")) << event;
}

}  // namespace

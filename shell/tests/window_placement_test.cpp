// Where the main window goes: its place among the viewer's windows open at
// the same time, the cascade of those places on the screen, and the place
// kept in the profile, brought back onto the screens there are.

#include "shell/window_placement.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "document/qt/qt_settings_store.h"
#include "testing/fakes.h"
#include "testing/temp_dir.h"

namespace {

QString FolderOf(const CTempDir& dir) { return QString::fromStdString(dir.Path().string()); }

TEST(CascadedWindowGeometry, StepsATitleBarRightAndDownAndStartsAgainAtTheScreensEdge) {
  const QRect screen(0, 0, 1280, 1024);
  const QRect first = FirstWindowGeometry(QSize(800, 600), screen);
  ASSERT_EQ(first, QRect(240, 224, 800, 600));
  // Framed, the first window has 232 pixels to its right and 192 below it:
  // six steps of 32 down, so seven places.
  const struct {
    QRect available;
    QRect first;
    int slot;
    QPoint topLeft;
  } cases[] = {
      {screen, first, 0, {240, 224}},
      {screen, first, 1, {272, 256}},
      {screen, first, 6, {432, 416}},
      {screen, first, 7, {240, 224}},
      {screen, first, 9, {304, 288}},
      // A second screen, right of the first.
      {screen.translated(1280, 0), first.translated(1280, 0), 1, {1552, 256}},
      // A window as large as the screen has one place.
      {QRect(0, 0, 816, 640), QRect(8, 32, 800, 600), 3, {8, 32}},
  };
  for (const auto& c : cases) {
    const QRect window = CascadedWindowGeometry(c.first, c.slot, c.available);
    EXPECT_EQ(window.topLeft(), c.topLeft) << "slot " << c.slot;
    EXPECT_EQ(window.size(), c.first.size());
    EXPECT_TRUE(c.available.contains(window.marginsAdded(kLikelyWindowFrame))) << "slot " << c.slot;
  }
}

TEST(RestoredWindowGeometry, StaysOnTheScreenThatShowsMostOfItWholeElseGoesToThePrimary) {
  const QRect primary(0, 0, 1280, 1024);
  const QRect right(1280, 0, 1024, 768);  // a second screen, smaller
  const std::vector<QRect> both = {primary, right};
  const struct {
    const char* what;
    std::vector<QRect> screens;
    QRect kept;
    QRect restored;
  } cases[] = {
      {"where it was", both, QRect(100, 80, 640, 480), QRect(100, 80, 640, 480)},
      {"on the second screen", both, QRect(1400, 100, 600, 400), QRect(1400, 100, 600, 400)},
      {"title bar above the screen", both, QRect(100, 0, 640, 480), QRect(100, 32, 640, 480)},
      {"past the right and the bottom", {primary}, QRect(900, 800, 640, 480), QRect(632, 536, 640, 480)},
      {"past the left and the top", {primary}, QRect(-300, -200, 640, 480), QRect(8, 32, 640, 480)},
      {"larger than the screen", {primary}, QRect(20, 40, 2000, 1500), QRect(8, 32, 1264, 984)},
      // Across both, more of it on the second: moved in whole there.
      {"across the screens", both, QRect(1000, 100, 600, 400), QRect(1288, 100, 600, 400)},
      // Left on a screen that is gone: centred on the primary, shrunk to fit.
      {"its screen unplugged", {primary}, QRect(1400, 100, 600, 400), QRect(340, 324, 600, 400)},
      {"its screen unplugged, too large", {primary}, QRect(1400, 0, 1900, 1200), QRect(8, 32, 1264, 984)},
      {"a screen with a panel", {QRect(0, 30, 1280, 994)}, QRect(0, 0, 640, 480), QRect(8, 62, 640, 480)},
  };
  for (const auto& c : cases) {
    const QRect restored = RestoredWindowGeometry(c.kept, c.screens);
    EXPECT_EQ(restored, c.restored) << c.what;
    const int screen = ScreenShowing(restored, c.screens);
    ASSERT_GE(screen, 0) << c.what;
    EXPECT_TRUE(c.screens[static_cast<std::size_t>(screen)].contains(restored.marginsAdded(kLikelyWindowFrame)))
        << c.what;
  }
  EXPECT_EQ(ScreenShowing(QRect(3000, 0, 100, 100), both), -1);
}

// The window's record in a profile on a file of its own, as the viewers
// share it.
class WindowRecordTest : public ::testing::Test {
 protected:
  QString ProfileFile() const { return QString::fromStdString((m_dir.Path() / "Quipster.conf").string()); }

 private:
  CTempDir m_dir;
};

TEST_F(WindowRecordTest, ReadsBackWhatWasWrittenAndNothingOfAPartialRecord) {
  const CWindowRecord maximized{QRect(-20, 40, 900, 700), true};
  {
    CQtSettingsStore profile(ProfileFile());
    EXPECT_EQ(ReadWindowRecord(profile), std::nullopt);
    WriteWindowRecord(profile, maximized);
    ASSERT_TRUE(profile.Sync());
  }
  CQtSettingsStore profile(ProfileFile());
  EXPECT_EQ(ReadWindowRecord(profile), maximized);
  WriteWindowRecord(profile, {QRect(5, 6, 7, 8), false});
  EXPECT_EQ(ReadWindowRecord(profile), (CWindowRecord{QRect(5, 6, 7, 8), false}));

  const struct {
    const char* name;
    int value;  // -1: removed
  } broken[] = {{profile_keys::kWindowX, -1},
                {profile_keys::kWindowMaximized, -1},
                {profile_keys::kWindowWidth, 0},
                {profile_keys::kWindowHeight, -5}};
  for (const auto& b : broken) {
    CMemorySettingsStore memory;
    WriteWindowRecord(memory, maximized);
    if (b.value < 0) {
      memory.sections[profile_keys::kWindow].erase(b.name);
    } else {
      memory.WriteInt(profile_keys::kWindow, b.name, b.value);
    }
    EXPECT_EQ(ReadWindowRecord(memory), std::nullopt) << b.name;
  }
}

// Two viewers on one profile: the one closed last sets the whole record,
// also when its window is where the profile had it at its start.
TEST_F(WindowRecordTest, TheWindowClosedLastSetsIt) {
  const CWindowRecord atStart{QRect(100, 100, 800, 600), false};
  {
    CQtSettingsStore profile(ProfileFile());
    WriteWindowRecord(profile, atStart);
    ASSERT_TRUE(profile.Sync());
  }
  CQtSettingsStore first(ProfileFile());
  CQtSettingsStore second(ProfileFile());
  ASSERT_EQ(ReadWindowRecord(first), atStart);
  ASSERT_EQ(ReadWindowRecord(second), atStart);

  second.Sync();
  WriteWindowRecord(second, {QRect(132, 132, 640, 480), true});  // moved, then closed
  ASSERT_TRUE(second.Sync());
  first.Sync();
  WriteWindowRecord(first, atStart);  // never moved, closed last
  ASSERT_TRUE(first.Sync());
  CQtSettingsStore after(ProfileFile());
  EXPECT_EQ(ReadWindowRecord(after), atStart);
}

// A profile that counts what is written to it.
class CCountedWrites final : public CSettingsStore {
 public:
  std::optional<std::string> FindString(const std::string& section, const std::string& name) override {
    return m_profile.FindString(section, name);
  }
  std::optional<int> FindInt(const std::string& section, const std::string& name) override {
    return m_profile.FindInt(section, name);
  }
  void WriteString(const std::string& section, const std::string& name, const std::string& value) override {
    ++writes;
    m_profile.WriteString(section, name, value);
  }
  void WriteInt(const std::string& section, const std::string& name, int value) override {
    ++writes;
    m_profile.WriteInt(section, name, value);
  }
  void RemoveSection(const std::string& section) override { m_profile.RemoveSection(section); }
  bool Sync() override { return m_profile.Sync(); }

  int writes = 0;

 private:
  CMemorySettingsStore m_profile;
};

TEST(WindowRecord, OnlyTheValuesThatChangedAreWritten) {
  CCountedWrites profile;
  WriteWindowRecord(profile, {QRect(10, 20, 300, 200), false});
  EXPECT_EQ(profile.writes, 5);
  WriteWindowRecord(profile, {QRect(10, 20, 300, 200), false});
  EXPECT_EQ(profile.writes, 5);
  WriteWindowRecord(profile, {QRect(10, 20, 300, 200), true});
  EXPECT_EQ(profile.writes, 6);
}

TEST(WindowSlot, EachWindowTakesTheLowestSlotNoOtherHolds) {
  const CTempDir dir;
  std::vector<std::unique_ptr<CWindowSlot>> windows;
  for (int i = 0; i < 3; ++i) windows.push_back(std::make_unique<CWindowSlot>(FolderOf(dir)));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(windows[static_cast<std::size_t>(i)]->Index(), i);

  windows[1].reset();  // the second window closes
  EXPECT_EQ(CWindowSlot(FolderOf(dir)).Index(), 1);
  windows[0].reset();
  const CWindowSlot again(FolderOf(dir));
  EXPECT_EQ(again.Index(), 0);
  EXPECT_EQ(CWindowSlot(FolderOf(dir)).Index(), 1);
}

TEST(WindowSlot, AProcessThatDiesLetsItsSlotGo) {
  const CTempDir dir;
  const CWindowSlot first(FolderOf(dir));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const CWindowSlot slot(FolderOf(dir));
    const char index = static_cast<char>(slot.Index());
    if (write(ready[1], &index, 1) != 1) _exit(1);
    pause();  // until killed, without ending the slot's life
    _exit(0);
  }
  char index = -1;
  ASSERT_EQ(read(ready[0], &index, 1), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(CWindowSlot(FolderOf(dir)).Index(), 2);
  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(CWindowSlot(FolderOf(dir)).Index(), 1);
}

TEST(WindowSlot, AFolderThatCannotBeUsedGivesTheFirstPlace) {
  const CTempDir dir;
  const QString missing = FolderOf(dir) + QStringLiteral("/missing");
  const CWindowSlot one(missing);
  EXPECT_EQ(one.Index(), 0);
  EXPECT_EQ(CWindowSlot(missing).Index(), 0);
}

}  // namespace

// Where the main window goes: its place among the viewer's windows open at
// the same time, and the cascade of those places on the screen.

#include "shell/window_placement.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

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

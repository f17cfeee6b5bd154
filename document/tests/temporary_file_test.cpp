/*
 * Checks the life of a temporary file written beside its target: how it is named, how it is locked
 * and how leftovers are cleared away. Create makes the file in the target's folder and holds a
 * lock on it, Close keeps that lock, and Replace puts the file in the target's place and lets go.
 * The lock, together with the file's age, owner and exact name pattern, decides which older files
 * Create may delete.
 */
#include "document/temporary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/file_descriptor.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The leading dot and the 16 bytes of ".quip-tmp-XXXXXX" take 17 bytes, which leaves 255 - 17 =
// 238 for the target's name, or 3 ("dia") under a limit of 20. Three-byte characters fill only 79
// * 3 = 237 of the 238.
TEST(TemporaryFile, ItsNameKeepsWithinTheFoldersLimit) {
  std::string utf8;  // 255 bytes of three-byte characters
  while (utf8.size() < 255) utf8 += "あ";
  const struct {
    std::string target;
    long limit;
    std::string name;
  } cases[] = {
      {"diary.txt", 255, ".diary.txt.quip-tmp-XXXXXX"},
      {std::string(238, 'n'), 255, "." + std::string(238, 'n') + ".quip-tmp-XXXXXX"},
      {std::string(255, 'n'), 255, "." + std::string(238, 'n') + ".quip-tmp-XXXXXX"},
      // Cut before the character that would not fit whole: 79 of them.
      {utf8, 255, "." + utf8.substr(0, 237) + ".quip-tmp-XXXXXX"},
      {"diary.txt", 20, ".dia.quip-tmp-XXXXXX"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CTemporaryFile::NameFor(c.target, c.limit), c.name) << c.target;
  }
}

TEST(TemporaryFile, IsMadeBesideATargetOfTheLongestName) {
  CTempDir dir;
  const std::string target = (dir.Path() / std::string(255, 'n')).string();
  CTemporaryFile temporary;
  ASSERT_TRUE(temporary.Create(target).ok());
  std::vector<std::string> names;
  // The target itself is never written, so the temporary file must be the only entry.
  for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), 255u);
  temporary.Remove();
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// Whether someone holds the file at `path` locked.
bool IsLocked(const fs::path& path) {
  // An flock lock belongs to the open file description, so opening the file anew conflicts with a
  // lock held even by this same process. LOCK_NB makes that conflict an EWOULDBLOCK error instead
  // of a wait.
  CDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return file.Get() >= 0 && ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

TEST(TemporaryFile, HoldsItsFileLockedWhileItHasIt) {
  CTempDir dir;
  const std::string target = (dir.Path() / "out.txt").string();
  CTemporaryFile temporary;
  ASSERT_TRUE(temporary.Create(target).ok());
  // The folder holds nothing else, so its first entry is the temporary file.
  const fs::path path = fs::directory_iterator(dir.Path())->path();
  EXPECT_TRUE(IsLocked(path));
  ASSERT_TRUE(temporary.Close().ok());
  EXPECT_TRUE(IsLocked(path)) << "closed, but not yet in place";
  ASSERT_TRUE(temporary.Replace(target).ok());
  EXPECT_FALSE(IsLocked(target));
}

TEST(TemporaryFile, CreateRemovesOnlyWhatAKilledWriterOfTheSameTargetLeft) {
  CTempDir dir;
  const auto twoMinutesAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  const bool superuser = ::geteuid() == 0;  // who alone may give a file away
  // A leftover goes only if it is old, unlocked, the user's own and named exactly for this target:
  // leading dot, then six letters or digits at the end. Without superuser rights the "foreign"
  // file cannot be given away, stays the user's own and is expected to go.
  const struct {
    std::string name;
    bool old;
    bool locked;   // by a writer still at work
    bool foreign;  // another user's
    bool kept;
  } cases[] = {
      {".out.txt.quip-tmp-a1B2c3", true, false, false, false},
      {".out.txt.quip-tmp-Fresh1", false, false, false, true},
      {".out.txt.quip-tmp-Locked", true, true, false, true},
      {".out.txt.quip-tmp-Theirs", true, false, true, superuser},
      {".other.txt.quip-tmp-a1B2c3", true, false, false, true},
      {".out.txt.quip-tmp-a1B2c", true, false, false, true},
      {".out.txt.quip-tmp-a1B2c!", true, false, false, true},
      {"out.txt.quip-tmp-a1B2c3", true, false, false, true},
  };
  std::vector<int> locks;
  for (const auto& c : cases) {
    const std::string path = dir.Write(c.name, "left");
    if (c.foreign && superuser) {
      ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0);
    }
    // Set after the write, which would otherwise leave the file with a fresh time.
    if (c.old) fs::last_write_time(path, twoMinutesAgo);
    if (c.locked) {
      // The descriptor stays open until the checks are done, since closing it would drop the lock.
      locks.push_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
    }
  }
  CTemporaryFile temporary;
  ASSERT_TRUE(temporary.Create((dir.Path() / "out.txt").string()).ok());
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.Path() / c.name), c.kept) << c.name;
  for (const int lock : locks) ::close(lock);
}

}  // namespace

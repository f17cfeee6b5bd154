#include "document/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "document/messages.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadableFile, ReadsBytesAsTheyStandAndKnowsRegularFilesLengths) {
  CTempDir dir;
  const std::string bytes("a\r\nb\0\x1A\x82", 7);
  CReadableFile file;
  ASSERT_FALSE(file.Open(dir.Write("f", bytes)));
  ASSERT_TRUE(file.HasLength());
  EXPECT_EQ(file.Length(), 7u);
  std::string read;
  ASSERT_FALSE(file.Read(read, 100));
  EXPECT_EQ(read, bytes);

  CReadableFile device;
  ASSERT_FALSE(device.Open("/dev/zero"));
  EXPECT_FALSE(device.HasLength());
  ASSERT_FALSE(device.Read(read, 10));
  EXPECT_EQ(read, std::string(10, '\0'));
}

TEST(ReadableFile, ANamedPipeOpenedBeforeItsWriterIsReadToTheWritersEnd) {
  CTempDir dir;
  const std::string pipe = (dir.Path() / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The writer comes late, and gives up after a while when there is no
  // reader (rather than waiting for one for ever).
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int tries = 0; tries < 100; ++tries) {
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        EXPECT_EQ(::write(fd, "hello\n", 6), 6);
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  CReadableFile file;
  const std::error_code opened = file.Open(pipe);
  std::string read;
  const std::error_code error = opened ? opened : file.ReadAll(read);
  writer.join();
  EXPECT_FALSE(error);
  EXPECT_FALSE(file.HasLength());
  EXPECT_EQ(read, "hello\n");
}

TEST(ReadableFile, OpenFailuresCarryTheirCause) {
  CTempDir dir;
  const std::string file = dir.Write("file", "x");
  const struct {
    std::string path;
    int error;
  } cases[] = {{(dir.Path() / "missing").string(), ENOENT},
               {dir.Path().string(), EISDIR},
               {file + "/below", ENOTDIR},
               {"", ENOENT}};
  for (const auto& c : cases) {
    CReadableFile readable;
    EXPECT_EQ(readable.Open(c.path).value(), c.error) << c.path;
  }
}

TEST(SameFile, ThroughLinksOfEitherKind) {
  CTempDir dir;
  const std::string file = dir.Write("a.txt", "a");
  const std::string other = dir.Write("b.txt", "a");
  const std::string symbolic = (dir.Path() / "link").string();
  const std::string hard = (dir.Path() / "hard").string();
  fs::create_symlink(file, symbolic);
  fs::create_hard_link(file, hard);
  const std::string missing = (dir.Path() / "missing").string();
  const struct {
    std::string first;
    std::string second;
    bool same;
  } cases[] = {
      {file, file, true},       {file, symbolic, true}, {hard, file, true},
      {(dir.Path() / "." / "a.txt").string(), file, true},
      {file, other, false},     {missing, missing, false}, {file, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSameFile(c.first, c.second), c.same) << c.first << " " << c.second;
}

TEST(FileMessages, OpenFailuresAreToldByCause) {
  CTempDir dir;
  const std::string missing = (dir.Path() / "missing.txt").string();
  const std::string noFolder = (dir.Path() / "none" / "x.txt").string();
  const struct {
    int error;
    std::string path;
    std::string message;
  } cases[] = {
      {ENOENT, missing, missing + " が見つかりません。"},
      {ENOENT, noFolder, noFolder + " は無効なﾊﾟｽです。"},
      {ENOTDIR, "a/b", "a/b は無効なﾊﾟｽです。"},
      {EACCES, "p", "p へのｱｸｾｽは拒否されました。"},
      {EISDIR, "p", "p へのｱｸｾｽは拒否されました。"},
      {ETXTBSY, "p", "p へのｱｸｾｽ中に共有違反が発生しました。"},
      {EMFILE, "p", "開いているﾌｧｲﾙが多すぎるため p を開けませんでした。"},
      {EIO, "p", "p へのｱｸｾｽ中に予期しないｴﾗｰが発生しました。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenErrorMessage(std::error_code(c.error, std::generic_category()), c.path), c.message);
  }
}

TEST(WriteFileSafely, ReplacesWholeFilesKeepingTheirPermissions) {
  CTempDir dir;
  const std::string path = dir.Write("out", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  ASSERT_FALSE(WriteFileSafely(path, "new bytes"));
  EXPECT_EQ(CTempDir::Read(path), "new bytes");
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0604));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  EXPECT_EQ(WriteFileSafely(dir.Path().string(), "x").value(), EISDIR);
  EXPECT_EQ(WriteFileSafely((dir.Path() / "none" / "x").string(), "x").value(), ENOENT);
  EXPECT_EQ(WriteFileSafely("/dev/full", "x").value(), ENOSPC);
}

TEST(WriteFileSafely, FollowsSymbolicLinksAsARedirectionDoes) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points at
    std::string written;  // the name that holds the text afterwards; empty: an error
    int error;
  } cases[] = {
      {"to a file", {{"link", "old.txt"}}, "old.txt", 0},
      {"dangling", {{"link", "new.txt"}}, "new.txt", 0},
      {"dangling through a chain", {{"link", "second"}, {"second", "sub/../new.txt"}}, "new.txt", 0},
      {"dangling, absolute", {{"link", "@/new.txt"}}, "new.txt", 0},
      {"into a missing folder", {{"link", "nowhere/new.txt"}}, "", ENOENT},
      {"a loop", {{"link", "second"}, {"second", "link"}}, "", ELOOP},
  };
  for (const auto& c : cases) {
    CTempDir dir;
    dir.Write("old.txt", "old");
    fs::create_directory(dir.Path() / "sub");
    for (auto [name, points] : c.links) {
      if (points.starts_with('@')) points = dir.Path().string() + points.substr(1);
      fs::create_symlink(points, dir.Path() / name);
    }
    const std::error_code error = WriteFileSafely((dir.Path() / "link").string(), "text");
    EXPECT_EQ(error.value(), c.error) << c.what;
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link")) << c.what << ": the link stays a link";
    if (!c.written.empty()) {
      EXPECT_EQ(CTempDir::Read(dir.Path() / c.written), "text") << c.what;
    }
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) files += fs::is_regular_file(entry.symlink_status());
    EXPECT_EQ(files, c.written == "new.txt" ? 2u : 1u) << c.what << ": nothing else is left";
  }
}

// Whether the file at `path` has the same inode as before, and so its links.
ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(WriteFileSafely, WritesInPlaceWhereARenameWouldLoseSomething) {
  CTempDir dir;
  // A second name for the file: a rename would leave it with the old text.
  const std::string linked = dir.Write("linked.txt", "old and longer");
  fs::create_hard_link(linked, dir.Path() / "other-name.txt");
  // A name that leaves no room in the folder for the temporary file's longer one.
  const std::string longName = dir.Write(std::string(250, 'n'), "old and longer");
  std::vector<std::string> cases = {linked, longName};
  // A folder the user may not write in; the superuser may write anywhere.
  fs::create_directory(dir.Path() / "closed");
  const std::string closed = dir.Write("closed/file.txt", "old and longer");
  if (::geteuid() != 0) cases.push_back(closed);
  ASSERT_EQ(::chmod((dir.Path() / "closed").c_str(), 0555), 0);

  for (const std::string& path : cases) {
    const ino_t before = InodeOf(path);
    EXPECT_FALSE(WriteFileSafely(path, "new")) << path;
    EXPECT_EQ(CTempDir::Read(path), "new") << path;
    EXPECT_EQ(InodeOf(path), before) << path;
  }
  ASSERT_EQ(::chmod((dir.Path() / "closed").c_str(), 0755), 0);
  EXPECT_EQ(CTempDir::Read(dir.Path() / "other-name.txt"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 4) << "no temporary file left";
}

TEST(WriteFileSafely, KeepsSetUserAndGroupIdWhereTheOwnerStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes the superuser";
  CTempDir dir;
  const std::string path = dir.Write("tool", "old");
  constexpr uid_t kOtherUser = 4242;
  constexpr gid_t kOtherGroup = 4343;
  ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), 06750), 0);
  const ino_t before = InodeOf(path);
  ASSERT_FALSE(WriteFileSafely(path, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_NE(info.st_ino, before) << "replaced, not written in place";
  EXPECT_EQ(info.st_mode & 07777, 06750u);
  EXPECT_EQ(info.st_uid, kOtherUser);
  EXPECT_EQ(info.st_gid, kOtherGroup);
}

}  // namespace

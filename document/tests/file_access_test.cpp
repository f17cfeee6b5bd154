#include "document/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "document/file_messages.h"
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

}  // namespace

/*
 * Exercises file reading, same-file comparison, status messages and safe writing against real
 * files, pipes and devices of the system. The reading tests open a CReadableFile, call Read or
 * ReadAll, and compare the bytes and the CStatus that come back; BytesOf lets one check serve both
 * a string and a CGrowingBuffer. The writing tests compare the inode before and after
 * WriteFileSafely, which tells a replacement by rename from a write in place. Files that a test
 * creates live in a CTempDir of its own, so tests share no state.
 */
#include "document/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "document/messages.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadableFile, ReadsBytesAsTheyStandAndKnowsRegularFilesLengths) {
  CTempDir dir;
  // The length is given because of the zero byte: without it the string would end after "a\r\nb",
  // at 4 bytes instead of 7.
  const std::string bytes("a\r\nb\0\x1A\x82", 7);
  CReadableFile file;
  ASSERT_TRUE(file.Open(dir.Write("f", bytes)).ok());
  ASSERT_TRUE(file.HasLength());
  EXPECT_EQ(file.Length(), 7u);
  std::string read;
  ASSERT_TRUE(file.Read(read, 100).ok());
  EXPECT_EQ(read, bytes);

  CReadableFile device;
  ASSERT_TRUE(device.Open("/dev/zero").ok());
  EXPECT_FALSE(device.HasLength());
  // /dev/zero has no end, so Read has to stop at the count asked for. The string still holds the
  // seven bytes from above, so the comparison also shows that Read replaces what was there.
  ASSERT_TRUE(device.Read(read, 10).ok());
  EXPECT_EQ(read, std::string(10, '\0'));

  // A pipe asked for as much as the viewer reads takes room for what came.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Five bytes fit into the pipe's own buffer, so this write returns although nobody reads yet.
  ASSERT_EQ(::write(ends[1], "hello", 5), 5);
  ::close(ends[1]);
  CReadableFile pipe;
  // Opening the /dev/fd name gives the file a descriptor of its own, so the test can close its
  // read end. The write end is closed already; were it open, the read would wait for more bytes
  // instead of meeting the end.
  ASSERT_TRUE(pipe.Open("/dev/fd/" + std::to_string(ends[0])).ok());
  ::close(ends[0]);
  ASSERT_TRUE(pipe.Read(read, std::size_t{1} << 30).ok());
  EXPECT_EQ(read, "hello");
  EXPECT_LT(read.capacity(), std::size_t{1} << 20);
}

TEST(ReadableFile, ANamedPipeOpenedBeforeItsWriterIsReadToTheWritersEnd) {
  CTempDir dir;
  const std::string pipe = (dir.Path() / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The writer comes late, and gives up after a while when there is no
  // reader (rather than waiting for one for ever).
  std::thread writer([&] {
    // The delay lets Open come first, so that it meets a pipe without a writer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int tries = 0; tries < 100; ++tries) {
      // With O_NONBLOCK, opening a pipe for writing fails at once while it has no reader, where a
      // plain open would block. A hundred tries 20 ms apart give up after about two seconds.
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
  CStatus status = file.Open(pipe);
  std::string read;
  if (status.ok()) status = file.ReadAll(read);
  // Joined before any check and whether or not Open succeeded: the thread uses `pipe` by
  // reference, and destroying a thread that is still joinable ends the program.
  writer.join();
  EXPECT_TRUE(status.ok());
  EXPECT_FALSE(file.HasLength());
  EXPECT_EQ(read, "hello\n");
}

// One name for both kinds of target, so that the generic lambdas below can compare either. The
// view points into its argument and must not outlive it or a change to it.
std::string_view BytesOf(const std::string& bytes) { return bytes; }
std::string_view BytesOf(const CGrowingBuffer& bytes) { return bytes.Bytes(); }

TEST(ReadableFile, AFileCutShortWhileItIsReadIsTold) {
  CTempDir dir;
  const std::string text(100000, 'x');
  const struct {
    const char* what;
    std::size_t lengthAfterOpen;  // what the file is cut or grown to after Open
    std::size_t readFirst;        // bytes read with Read before ReadAll
    // Whether ReadAll has to fail with kShortened; `got` is not looked at then.
    bool shortened;
    std::size_t got;              // what ReadAll then gives, where it is not cut short
  } cases[] = {
      {"as it was", text.size(), 0, false, text.size()},
      {"cut short", 40000, 0, true, 0},
      {"emptied", 0, 0, true, 0},
      {"grown", text.size() + 5000, 0, false, text.size() + 5000},
      {"grown, and partly read before", text.size() + 5000, 30000, false, text.size() + 5000 - 30000},
  };
  // Into a string and into a growing buffer alike.
  const auto check = [&](auto& bytes) {
    // The same `bytes` goes through the cases one after another, so ReadAll must replace what an
    // earlier case left: appending would make the size wrong.
    for (const auto& c : cases) {
      const std::string path = dir.Write("f", text);
      CReadableFile file;
      ASSERT_TRUE(file.Open(path).ok());
      // The size changes after Open, so the 100000 bytes the file had then no longer hold: at
      // 40000 ReadAll must report the loss, at 105000 it must go on past the old length.
      fs::resize_file(path, c.lengthAfterOpen);
      std::string first;
      // A Read of 0 bytes has to succeed as well. Where 30000 bytes are taken here, ReadAll starts
      // after them and gives 105000 - 30000 = 75000.
      ASSERT_TRUE(file.Read(first, c.readFirst).ok());
      const CStatus read = file.ReadAll(bytes);
      if (c.shortened) {
        EXPECT_EQ(read.kind(), CStatus::Kind::kShortened) << c.what;
        EXPECT_EQ(read.path(), path) << c.what;
      } else {
        EXPECT_TRUE(read.ok()) << c.what << ": " << read.error();
        EXPECT_EQ(BytesOf(bytes).size(), c.got) << c.what;
      }
    }
  };
  std::string bytes;
  check(bytes);
  CGrowingBuffer buffer;
  check(buffer);
}

// Writes `text` into the pipe `fd` in pieces of uneven length, then closes it.
void WriteAndClose(int fd, std::string_view text) {
  // The pieces run 1, 8, 57, 400, 2801 and so on, and the remainder keeps them at 300007 or below.
  // The + 1 keeps a piece from being 0, which would write nothing and never finish.
  for (std::size_t piece = 1; !text.empty(); piece = piece * 7 % 300007 + 1) {
    // A write may take less than it was offered, so the text advances by what was really written.
    const ssize_t wrote = ::write(fd, text.data(), std::min(piece, text.size()));
    if (wrote < 0) break;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  ::close(fd);
}

TEST(ReadableFile, APipeIsReadWholeIntoAStringOrAGrowingBuffer) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Around the first blocks of the buffer, and over several.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, 2 * kMiB, 2 * kMiB + 1, 4 * kMiB, 9 * kMiB + 5}) {
    std::string text(size, '\0');
    // i * 131 repeats every 256 bytes; i / 4096 shifts the values by one from one 4096-byte block
    // to the next, so neighbouring blocks differ.
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 131 + i / 4096);
    const auto check = [&](auto& bytes) {
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      // The larger sizes exceed what a pipe holds, so writing must run beside the reading or it
      // would block for ever. The thread gets a view, not a copy: `text` must live until the join.
      std::thread writer(WriteAndClose, ends[1], std::string_view(text));
      CReadableFile file;
      CStatus status = file.Open("/proc/self/fd/" + std::to_string(ends[0]));
      ::close(ends[0]);
      if (status.ok()) status = file.ReadAll(bytes);
      writer.join();
      EXPECT_TRUE(status.ok()) << status.error();
      EXPECT_FALSE(file.HasLength());
      // Compared inside EXPECT_TRUE so that a failure prints two sizes rather than megabytes of
      // bytes.
      EXPECT_TRUE(BytesOf(bytes) == text) << size << " bytes, " << BytesOf(bytes).size() << " read";
    };
    // Starts filled, to show that ReadAll drops earlier contents, even for the pipe that delivers
    // 0 bytes.
    std::string bytes = "left from before";
    check(bytes);
    CGrowingBuffer buffer;
    check(buffer);
  }
}

TEST(ReadableFile, FilesWhoseReadsEndBeforeOrAfterTheirLengthAreReadWhole) {
  // /proc gives its files a length of 0, /sys of a page, whatever they hold.
  for (const char* path : {"/proc/self/status", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    CReadableFile file;
    if (!file.Open(path).ok()) continue;  // a system without it
    std::string bytes;
    EXPECT_TRUE(file.ReadAll(bytes).ok()) << path;
    EXPECT_FALSE(bytes.empty()) << path;
    // Guards the test itself: if the stated length matched the bytes read, the path would not be
    // of the kind meant and the checks above would show little.
    EXPECT_NE(bytes.size(), file.Length()) << path << ": a file of the kind meant";
  }
}

TEST(ReadableFile, OpenFailuresCarryTheirCause) {
  CTempDir dir;
  const std::string file = dir.Write("file", "x");
  // The folder's EISDIR has to come from Open itself, not from a first read, and the path in the
  // status has to be the one passed in, even when it is empty.
  const struct {
    std::string path;
    int error;
  } cases[] = {{(dir.Path() / "missing").string(), ENOENT},
               {dir.Path().string(), EISDIR},
               {file + "/below", ENOTDIR},
               {"", ENOENT}};
  for (const auto& c : cases) {
    CReadableFile readable;
    const CStatus opened = readable.Open(c.path);
    EXPECT_EQ(opened.kind(), CStatus::Kind::kCannotOpen) << c.path;
    EXPECT_EQ(opened.error(), c.error) << c.path;
    EXPECT_EQ(opened.path(), c.path);
  }
}

TEST(SameFile, ThroughLinksOfEitherKind) {
  CTempDir dir;
  const std::string file = dir.Write("a.txt", "a");
  // Holds the same text as a.txt, so equal contents must not pass for the same file.
  const std::string other = dir.Write("b.txt", "a");
  const std::string symbolic = (dir.Path() / "link").string();
  const std::string hard = (dir.Path() / "hard").string();
  fs::create_symlink(file, symbolic);
  fs::create_hard_link(file, hard);
  const std::string missing = (dir.Path() / "missing").string();
  // Identity is a matter of the file, not of its name: a path with "." in it matches the plain
  // one, while a missing file is not even the same as itself.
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
  // The first two cases share ENOENT and differ in whether the parent folder exists, so the
  // message depends on more than the error number.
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
    // The statuses are built by hand, so "p" and "a/b" need not exist. A failed read must give the
    // same words as a failed open.
    EXPECT_EQ(StatusMessage(CStatus::CannotOpen(c.path, c.error)), c.message);
    EXPECT_EQ(StatusMessage(CStatus::ReadFailed(c.path, c.error)), c.message) << "read as opened";
  }
}

TEST(FileMessages, ASaveThatLeftTheFileRewrittenPartlySaysSo) {
  // Both kinds of failure are tried with the same two errors: the error picks the first sentence,
  // the kind decides whether the second says that the old file is untouched or that it is damaged.
  const struct {
    CStatus status;
    std::string message;
  } cases[] = {
      {CStatus::WriteFailed("p", EIO), "p の保存中に予期しないｴﾗｰが発生しました。元のﾌｧｲﾙはそのままです。"},
      {CStatus::WriteFailed("p", ENOSPC), "ﾃﾞｨｽｸに空きがないため p を保存できませんでした。元のﾌｧｲﾙはそのままです。"},
      {CStatus::PartlyWritten("p", EIO), "p の保存中にｴﾗｰが発生しました。ﾌｧｲﾙは途中まで書き換えられ、壊れています。"},
      {CStatus::PartlyWritten("p", ENOSPC),
       "ﾃﾞｨｽｸに空きがないため p を保存できませんでした。ﾌｧｲﾙは途中まで書き換えられ、壊れています。"},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusMessage(c.status), c.message) << c.status.error();
}

TEST(WriteFileSafely, ReplacesWholeFilesKeepingTheirPermissions) {
  CTempDir dir;
  const std::string path = dir.Write("out", "old");
  // An unusual mode, with nothing for the group but reading for others, so that a new file left
  // with ordinary default permissions would show.
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  ASSERT_TRUE(WriteFileSafely(path, "new bytes").ok());
  EXPECT_EQ(CTempDir::Read(path), "new bytes");
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0604));
  // The folder holds one entry, the file itself, so no temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  // /dev/full can be opened but refuses written bytes with ENOSPC, which brings on a full disk
  // without filling one.
  const struct {
    std::string path;
    int error;
  } failures[] = {{dir.Path().string(), EISDIR}, {(dir.Path() / "none" / "x").string(), ENOENT}, {"/dev/full", ENOSPC}};
  for (const auto& c : failures) {
    const CStatus written = WriteFileSafely(c.path, "x");
    EXPECT_EQ(written.kind(), CStatus::Kind::kWriteFailed) << c.path;
    EXPECT_EQ(written.error(), c.error) << c.path;
    EXPECT_EQ(written.path(), c.path);
  }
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
      // A leading "@" stands for the temporary folder, whose path is not known when the table is
      // built: "@/new.txt" becomes that path plus "/new.txt". The pair is taken by value so that
      // it can be changed.
      if (points.starts_with('@')) points = dir.Path().string() + points.substr(1);
      fs::create_symlink(points, dir.Path() / name);
    }
    EXPECT_EQ(WriteFileSafely((dir.Path() / "link").string(), "text").error(), c.error) << c.what;
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link")) << c.what << ": the link stays a link";
    if (!c.written.empty()) {
      EXPECT_EQ(CTempDir::Read(dir.Path() / c.written), "text") << c.what;
    }
    std::size_t files = 0;
    // symlink_status does not follow links, so neither the links nor the folder "sub" count. That
    // leaves old.txt, and new.txt where the write created it: 1 or 2.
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
  std::vector<std::string> cases = {linked};
  // A folder the user may not write in; the superuser may write anywhere.
  fs::create_directory(dir.Path() / "closed");
  // Written while the folder still allows it; the chmod to 0555 has to come after.
  const std::string closed = dir.Write("closed/file.txt", "old and longer");
  // For the superuser the closed folder is no obstacle to a rename, so the inode would not have to
  // stay.
  if (::geteuid() != 0) cases.push_back(closed);
  ASSERT_EQ(::chmod((dir.Path() / "closed").c_str(), 0555), 0);

  for (const std::string& path : cases) {
    const ino_t before = InodeOf(path);
    EXPECT_TRUE(WriteFileSafely(path, "new").ok()) << path;
    // The new text is shorter than the old, so writing in place must also cut the file: otherwise
    // "new and longer" would remain.
    EXPECT_EQ(CTempDir::Read(path), "new") << path;
    EXPECT_EQ(InodeOf(path), before) << path;
  }
  // Gives back the write permission, without which an ordinary user could not delete the file
  // inside. The checks in the loop are EXPECTs, so a failure there still gets here.
  ASSERT_EQ(::chmod((dir.Path() / "closed").c_str(), 0755), 0);
  EXPECT_EQ(CTempDir::Read(dir.Path() / "other-name.txt"), "new");
  // The three entries are linked.txt, other-name.txt and the folder "closed".
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3) << "no temporary file left";
}

TEST(WriteFileSafely, ReplacesFilesOfTheLongestNamesInOneRename) {
  std::string utf8;  // 255 bytes of three-byte characters
  while (utf8.size() < 255) utf8 += "あ";
  // Common Linux file systems allow 255 bytes in a name, so a temporary name cannot simply add to
  // the longest ones. The shorter two leave 13 and 10 bytes to spare. The last has 85 characters
  // of three bytes, where a cut by bytes could split a character.
  for (const std::string& name : {std::string(242, 'n'), std::string(245, 'n'), std::string(255, 'n'), utf8}) {
    CTempDir dir;
    const std::string path = dir.Write(name, "old and longer");
    const ino_t before = InodeOf(path);
    EXPECT_TRUE(WriteFileSafely(path, "new").ok()) << name.size();
    EXPECT_EQ(CTempDir::Read(path), "new") << name.size();
    EXPECT_NE(InodeOf(path), before) << name.size() << ": replaced, not written in place";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << name.size();
  }
}

// The file's access control list beyond its mode, as the system keeps it;
// nothing where it has none.
std::optional<std::string> AccessList(const std::string& path) {
  char list[1024];
  const ssize_t size = ::getxattr(path.c_str(), "system.posix_acl_access", list, sizeof list);
  // A list that does not fit into the buffer also ends here, since getxattr then fails with
  // ERANGE.
  if (size < 0) return std::nullopt;
  return std::string(list, static_cast<std::size_t>(size));
}

// Runs setfacl with `arguments`: false where the file system refuses
// access control lists. A missing setfacl is a failure of its own.
bool SetAccessList(const std::string& arguments) {
  // The arguments pass through a shell, so callers put paths in single quotes.
  const int status = std::system(("setfacl " + arguments + " 2>/dev/null").c_str());
  // 127 is the shell's exit status for a command it cannot find. The failure is recorded here,
  // since the caller sees just false and may skip the test.
  EXPECT_NE(WEXITSTATUS(status), 127) << "setfacl is missing (Debian's acl package)";
  return status == 0;
}

TEST(WriteFileSafely, GivesTheNewFileTheOldOnesAccessControlListAndNoOther) {
  CTempDir dir;
  // A file of the user's own, shared with one other user (65534, nobody);
  // its mode's group bits are the list's mask.
  const std::string shared = dir.Write("shared.txt", "old");
  // Set before the list is added: once a file has a list, chmod changes the mask through the group
  // bits. Adding rw for the other user then turns 0600 into the 0660 expected below.
  ASSERT_EQ(::chmod(shared.c_str(), 0600), 0);
  if (!SetAccessList("-m u:65534:rw '" + shared + "'")) GTEST_SKIP() << "the file system keeps no access control lists";
  const std::optional<std::string> list = AccessList(shared);
  ASSERT_TRUE(list);
  // A file without a list in a folder whose default list would give a new
  // file one.
  fs::create_directory(dir.Path() / "sub");
  const std::string plain = dir.Write("sub/plain.txt", "old");
  ASSERT_EQ(::chmod(plain.c_str(), 0640), 0);
  // Set after plain.txt was made, so that file has no list, while a new file created beside it
  // would inherit one.
  ASSERT_TRUE(SetAccessList("-d -m u:65534:rwx '" + (dir.Path() / "sub").string() + "'"));

  const struct {
    std::string path;
    std::optional<std::string> list;
    mode_t mode;
  } cases[] = {{shared, list, 0660}, {plain, std::nullopt, 0640}};
  for (const auto& c : cases) {
    const ino_t before = InodeOf(c.path);
    ASSERT_TRUE(WriteFileSafely(c.path, "new").ok()) << c.path;
    struct stat info {};
    ASSERT_EQ(::stat(c.path.c_str(), &info), 0);
    EXPECT_NE(info.st_ino, before) << c.path << ": replaced, not written in place";
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.path;
    EXPECT_EQ(AccessList(c.path), c.list) << c.path;
    EXPECT_EQ(CTempDir::Read(c.path), "new");
  }
}

TEST(WriteFileSafely, KeepsSetUserAndGroupIdWhereTheOwnerStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes the superuser";
  CTempDir dir;
  const std::string path = dir.Write("tool", "old");
  constexpr uid_t kOtherUser = 4242;
  constexpr gid_t kOtherGroup = 4343;
  // The owner must change before the mode is set, because chown clears the set-user-ID and
  // set-group-ID bits of an executable file. The numbers need no accounts behind them.
  ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), 06750), 0);
  const ino_t before = InodeOf(path);
  ASSERT_TRUE(WriteFileSafely(path, "new").ok());
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_NE(info.st_ino, before) << "replaced, not written in place";
  // 06750 is both of those bits (06000) on top of 0750; a replacement that restored the owner
  // after the mode would lose them.
  EXPECT_EQ(info.st_mode & 07777, 06750u);
  EXPECT_EQ(info.st_uid, kOtherUser);
  EXPECT_EQ(info.st_gid, kOtherGroup);
}

}  // namespace

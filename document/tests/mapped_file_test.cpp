#include "document/mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/file_descriptor.h"
#include "testing/temp_dir.h"

namespace {

// Bytes that differ from page to page, none of them zero.
std::string Pages(std::size_t count) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::string bytes(count * page, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i / page + i) % 26);
  return bytes;
}

// Whether every byte from `from` on is zero, reading each one.
bool ZerosFrom(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] != '\0') return false;
  }
  return true;
}

TEST(MappedFile, MapsARegularFileWholeAndNothingElse) {
  CTempDir dir;
  const std::string bytes = Pages(3) + "tail";
  CDescriptor file(::open(dir.Write("f", bytes).c_str(), O_RDONLY));
  CMappedFile mapped;
  ASSERT_TRUE(mapped.Map(file.Get()));
  EXPECT_EQ(mapped.Bytes(), bytes);
  EXPECT_FALSE(mapped.Shortened());

  CDescriptor empty(::open(dir.Write("empty", "").c_str(), O_RDONLY));
  EXPECT_FALSE(mapped.Map(empty.Get()));
  EXPECT_TRUE(mapped.Bytes().empty());
  CDescriptor folder(::open(dir.Path().c_str(), O_RDONLY));
  EXPECT_FALSE(mapped.Map(folder.Get()));
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  CDescriptor reader(pipe[0]), writer(pipe[1]);
  EXPECT_FALSE(mapped.Map(reader.Get()));
}

// A file cut short under the mapping reads as zeros where its tail was,
// whether the cut raises SIGBUS (whole pages lost) or not (inside the last
// page), and says so; the program goes on.
TEST(MappedFile, AFileCutShortWhileMappedReadsAsZerosAndSaysSo) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (const std::size_t cut : {std::size_t{0}, page, page + 10, 4 * page + 2}) {
    CTempDir dir;
    const std::string path = dir.Write("f", Pages(4) + "tail");
    CDescriptor file(::open(path.c_str(), O_RDONLY));
    CMappedFile mapped;
    ASSERT_TRUE(mapped.Map(file.Get()));
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
    EXPECT_TRUE(ZerosFrom(mapped.Bytes(), cut)) << cut;
    EXPECT_EQ(mapped.Bytes().substr(0, cut), (Pages(4) + "tail").substr(0, cut)) << cut;
    EXPECT_TRUE(mapped.Shortened()) << cut;
  }
}

// Two mappings, one cut: only that one says so.
TEST(MappedFile, ACutIsToldOnlyByTheMappingOfThatFile) {
  CTempDir dir;
  const std::string bytes = Pages(2);
  const std::string cutPath = dir.Write("cut", bytes);
  CDescriptor cutFile(::open(cutPath.c_str(), O_RDONLY));
  CDescriptor keptFile(::open(dir.Write("kept", bytes).c_str(), O_RDONLY));
  CMappedFile cut, kept;
  ASSERT_TRUE(cut.Map(cutFile.Get()));
  ASSERT_TRUE(kept.Map(keptFile.Get()));
  ASSERT_EQ(::truncate(cutPath.c_str(), 0), 0);
  EXPECT_TRUE(ZerosFrom(cut.Bytes(), 0));
  EXPECT_EQ(kept.Bytes(), bytes);
  EXPECT_TRUE(cut.Shortened());
  EXPECT_FALSE(kept.Shortened());
}

// SIGBUS that no mapping caused still ends the program.
TEST(MappedFileDeathTest, OtherBusErrorsStillEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        CTempDir dir;
        CDescriptor file(::open(dir.Write("f", Pages(1)).c_str(), O_RDONLY));
        CMappedFile mapped;
        if (mapped.Map(file.Get())) ::raise(SIGBUS);
      },
      "");
}

}  // namespace

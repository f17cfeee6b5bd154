#include "document/growing_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "testing/address_space_limit.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Bytes that differ from one place to the next, and from page to page, so
// that a piece lost, doubled or moved shows.
std::string Numbered(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 4096);
  return bytes;
}

// Adds `text` to `buffer` as a read would, taking at most `piece` bytes of
// room at a time.
void Fill(CGrowingBuffer& buffer, std::string_view text, std::size_t piece) {
  while (!text.empty()) {
    const std::span<char> room = buffer.Room(piece);
    ASSERT_FALSE(room.empty()) << "a read into no room would look like the end";
    ASSERT_LE(room.size(), piece);
    const std::size_t taken = std::min(room.size(), text.size());
    std::memcpy(room.data(), text.data(), taken);
    buffer.Extend(taken);
    text.remove_prefix(taken);
  }
}

TEST(GrowingBuffer, KeepsEveryByteInOnePieceAsItGrows) {
  const struct {
    std::size_t size;
    std::size_t piece;
  } cases[] = {
      {1, kMiB},
      {2 * kMiB, 2 * kMiB},  // the first block exactly
      {2 * kMiB + 1, 2 * kMiB},
      {4 * kMiB, kMiB},      // the second block exactly
      {5 * kMiB, 7 * kMiB},  // more room asked for than the first block has
      {19 * kMiB + 3, 65537},
  };
  for (const auto& c : cases) {
    const std::string text = Numbered(c.size);
    CGrowingBuffer buffer;
    Fill(buffer, text, c.piece);
    EXPECT_EQ(buffer.Size(), c.size);
    EXPECT_TRUE(buffer.Bytes() == text) << c.size << " bytes in pieces of " << c.piece;
  }
}

TEST(GrowingBuffer, MovesItsBytesOntoTheEndOfAStringAndIsEmptyAfter) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{10}, 9 * kMiB + 7}) {
    const std::string text = Numbered(size);
    CGrowingBuffer buffer;
    Fill(buffer, text, 3 * kMiB);
    std::string moved = "before";
    buffer.MoveTo(moved);
    EXPECT_TRUE(moved == "before" + text) << size;
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_TRUE(buffer.Bytes().empty());
    Fill(buffer, "again", kMiB);
    EXPECT_EQ(buffer.Bytes(), "again") << "usable once emptied";
  }
}

TEST(GrowingBuffer, RunningOutOfMemoryThrowsAndKeepsTheBytes) {
  if (!CAddressSpaceLimit::Possible()) GTEST_SKIP() << "no address space limit under this sanitizer";
  const std::string text = Numbered(3 * kMiB);
  CGrowingBuffer buffer;
  Fill(buffer, text, kMiB);
  std::size_t before = 0;
  {
    CAddressSpaceLimit limit(64 * kMiB);
    EXPECT_THROW(
        for (;;) {
          before = buffer.Size();
          buffer.Extend(buffer.Room(16 * kMiB).size());
        },
        std::bad_alloc);
  }
  EXPECT_GT(before, text.size()) << "it grew before memory ran out";
  EXPECT_EQ(buffer.Size(), before);
  EXPECT_TRUE(buffer.Bytes().substr(0, text.size()) == text);
  EXPECT_THROW(buffer.Room(std::numeric_limits<std::size_t>::max()), std::bad_alloc) << "a length past any memory";
}

}  // namespace

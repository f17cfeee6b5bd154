/*
 * Pins the generator's output to worked values and its range, then checks that skipping n draws
 * lands where n single draws do.
 */
#include "engine/random_source.h"

#include <gtest/gtest.h>

namespace {

TEST(LcgRandom, DrawsFollowTheGeneratorFromItsSeed) {
  // state = state * 214013 + 2531011 (mod 2^32); draw = (state >> 16) & 0x7FFF
  CLcgRandom random(0);
  EXPECT_EQ(random.Draw(), 38);     // state 2531011
  EXPECT_EQ(random.Draw(), 7719);   // state 505908858
  // 3539360597 >> 16 is 54006; the mask takes off 32768 and leaves 21238.
  EXPECT_EQ(random.Draw(), 21238);  // state 3539360597
  random.Seed(1);
  EXPECT_EQ(random.Draw(), 41);
  CLcgRandom top(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int draw = top.Draw();
    ASSERT_GE(draw, 0);
    ASSERT_LE(draw, 32767);
  }
}

TEST(LcgRandom, SkipMovesOnAsThatManyDraws) {
  for (const std::uint64_t count : {0ull, 1ull, 2ull, 3ull, 15ull, 64ull, 1000ull, 123457ull}) {
    CLcgRandom drawn(20240501u);
    CLcgRandom skipped(20240501u);
    for (std::uint64_t i = 0; i < count; ++i) drawn.Draw();
    skipped.Skip(count);
    EXPECT_EQ(skipped.Draw(), drawn.Draw()) << count;
    // One draw shows just 15 state bits; a second can catch states that differ in the rest.
    EXPECT_EQ(skipped.Draw(), drawn.Draw()) << count;
  }
  // The generator's period is 2^32: skipping a whole period changes nothing.
  CLcgRandom fresh(7);
  CLcgRandom around(7);
  around.Skip(1ull << 32);
  EXPECT_EQ(around.Draw(), fresh.Draw());
  // Both stand one draw past seed 7 here, so skipping 2^32 + 5 and 5 must meet.
  around.Skip((1ull << 32) + 5);
  fresh.Skip(5);
  EXPECT_EQ(around.Draw(), fresh.Draw());
}

}  // namespace

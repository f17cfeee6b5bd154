/*
 * Checks that a failure status keeps its details through copies and moves while an OK one reads as
 * empty, and that the errno table agrees with its lookups.
 */
#include "engine/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <utility>

#include "engine/errno_reasons.h"

namespace {

TEST(Status, OkHoldsNothing) {
  const CStatus ok;
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.kind(), CStatus::Kind::kOk);
  EXPECT_EQ(ok.path(), "");
  EXPECT_EQ(ok.line(), 0);
  EXPECT_EQ(ok.error(), 0);
  EXPECT_EQ(ok.detail(), "");
  EXPECT_TRUE(CStatus().WithPath("p").ok());
}

TEST(Status, AFailureKeepsItsDetailsThroughCopiesAndMoves) {
  const CStatus bad = CStatus::BadLine("m.mode", 8, "d ね");
  CStatus copy = bad;
  CStatus renamed = std::move(copy).WithPath("other.mode");
  // The copy was deep: renaming it left the original as it was.
  EXPECT_EQ(bad.path(), "m.mode");
  EXPECT_EQ(renamed.path(), "other.mode");
  // The braced list needs one pointer type, and `renamed`, unlike `bad`, is not const.
  for (const CStatus* status : {&bad, static_cast<const CStatus*>(&renamed)}) {
    EXPECT_FALSE(status->ok());
    EXPECT_EQ(status->kind(), CStatus::Kind::kBadLine);
    EXPECT_EQ(status->line(), 8);
    EXPECT_EQ(status->detail(), "d ね");
    EXPECT_EQ(status->error(), 0);
  }
  CStatus moved = std::move(renamed);
  EXPECT_TRUE(renamed.ok());  // a moved-from status is OK
  EXPECT_EQ(moved.kind(), CStatus::Kind::kBadLine);
  moved = CStatus::WriteFailed("out", ENOSPC);
  EXPECT_EQ(moved.kind(), CStatus::Kind::kWriteFailed);
  EXPECT_EQ(moved.error(), ENOSPC);
  EXPECT_EQ(moved.line(), 0);
  EXPECT_EQ(moved.detail(), "");
}

TEST(ErrnoReasons, EachReasonStandsOnceWithItsText) {
  std::set<int> seen;
  for (const CErrnoReason& reason : ErrnoReasons()) {
    EXPECT_TRUE(seen.insert(reason.error).second) << "twice: " << reason.error;
    // Compares addresses, so the loop has to take entries by reference; a copy would not match.
    EXPECT_EQ(FindErrnoReason(reason.error), &reason);
    EXPECT_NE(std::string(reason.text), "") << reason.error;
  }
  // ECHILD is a real errno value but has no entry, so it must come out like 0 and -1.
  for (const int unknown : {0, ECHILD, -1}) {
    EXPECT_EQ(FindErrnoReason(unknown), nullptr) << unknown;
    EXPECT_EQ(GroupOfErrno(unknown), CErrnoGroup::kOther) << unknown;
  }
}

}  // namespace

#include "engine/compiled_mode.h"

#include <gtest/gtest.h>

#include "engine/mode.h"

namespace {

// What the pass walks with is built once for a mode as it stands: kept while
// the mode stays as it is, shared by its copies, and built anew for a mode
// that changed, while an unchanged copy keeps the old.
TEST(CompiledMode, IsKeptUntilTheModeChangesAndSharedByCopies) {
  CMode mode;
  const CCompiledMode* const first = &mode.Compiled();
  EXPECT_EQ(&mode.Compiled(), first);
  const CMode copy = mode;
  EXPECT_EQ(&copy.Compiled(), first);

  ASSERT_TRUE(mode.ParseLine("r x y"));
  EXPECT_NE(&mode.Compiled(), first);
  EXPECT_TRUE(mode.Compiled().Filter().MayApplyAt("xx"));
  EXPECT_EQ(&copy.Compiled(), first);
  EXPECT_FALSE(copy.Compiled().Filter().MayApplyAt("xx"));
}

}  // namespace

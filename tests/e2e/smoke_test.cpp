// The skeleton builds and the harness can open the library.
#include <gtest/gtest.h>

#include "fw_harness.h"

TEST(Skeleton, LibraryOpensThroughTheHarness) {
  fwtest::FwHarness h;
  EXPECT_EQ(fwcore_GetLCDBuffer(), nullptr);
}

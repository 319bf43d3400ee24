#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/ScopedValue.h"

namespace {

using platform::ScopedValue;

// The reader, the writer and the controls count on it on every way out, the thrown one too.
TEST(ScopedValueTest, PutsTheOuterValueBackOnReturnAndOnThrow) {
  int depth = 0;
  std::string prefix = "Outer.";
  try {
    ScopedValue outerDepth(depth, depth + 1);
    {
      ScopedValue innerDepth(depth, depth + 1);
      ScopedValue innerPrefix(prefix, "Inner.");
      EXPECT_EQ(depth, 2);
      EXPECT_EQ(prefix, "Inner.");
    }
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(prefix, "Outer.");
    ScopedValue failing(prefix, "Failing.");
    throw std::runtime_error("read failed");
  } catch (const std::runtime_error&) {}
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(prefix, "Outer.");
}

}  // namespace

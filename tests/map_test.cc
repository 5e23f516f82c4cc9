/*
 * Checks two end results: the first byte of the map that gets built, and the exit code of a
 * headless run.
 */
#include <gtest/gtest.h>

#include "tests/support/built_map.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

TEST(BuildMapTest, Smoke) { EXPECT_EQ(testing::BuiltMap()[0], 146); }

TEST(ProcessTest, Smoke) {
  const auto result = testing::RunProcess({testing::CloudplaneBinary(), "--headless"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "Generating map...\r\n");
}

}  // namespace
}  // namespace cloudplane

#include <gtest/gtest.h>

#include "map/build.h"
#include "map/noise.h"

namespace cloudplane {
namespace {

TEST(BuildMapTest, Smoke) {
  NoiseSeed = 2;
  static Block map;
  BuildMap(map);
  EXPECT_EQ(map[0], 146);
}

}  // namespace
}  // namespace cloudplane

// The remastered view as the hosts set it up: the scene they build from the
// seed and the DAC is the one from the program's map, and building it leaves
// the noise generator's state as the program had it.
#include "screen/remaster_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/noise_seed.h"
#include "map/build.h"
#include "tests/support/built_map.h"
#include "tests/support/remaster_reference.h"

namespace cloudplane {
namespace {

TEST(RemasterViewTest, SceneFromTheProgramsMapAndTheNoiseStateKept) {
  const DacTable dac = testing::ProgramDac();
  const RemasterScene expected = RemasterScene::Build(testing::BuiltMap(), dac);
  const std::uint32_t programState = NoiseSeed = 0x2468ACEu;
  const RemasterScene scene = BuildRemasterScene(kMapSeed, dac);
  EXPECT_EQ(NoiseSeed, programState);
  for (int row = 0; row < RemasterScene::kTableRows; ++row) {
    const float* got = scene.TableRow(row);
    const float* want = expected.TableRow(row);
    ASSERT_TRUE(std::equal(got, got + kTableRowFloats, want)) << row;
  }
}

}  // namespace
}  // namespace cloudplane

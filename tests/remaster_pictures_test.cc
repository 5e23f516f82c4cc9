// Remastered pictures to look at: with CLOUDPLANE_REMASTER_PICTURES set to a
// directory, writes the views the remastered mode is judged by (1920x1440
// and 3840x2160 widescreen at three moments of the run; filled at 1920x1080
// and 3840x2160 early, in the middle and late in the flight, and endless
// past the flight's end and far out) there as PNGs.
// Without it the test is skipped; it checks nothing a viewer would not see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "remaster/render_remaster.h"
#include "tests/support/built_map.h"
#include "tests/support/remaster_reference.h"
#include "tests/support/rgb_png.h"

namespace cloudplane {
namespace {

TEST(RemasterPictures, WritesPngsToLookAt) {
  const char* directory = std::getenv("CLOUDPLANE_REMASTER_PICTURES");
  if (directory == nullptr) GTEST_SKIP() << "set CLOUDPLANE_REMASTER_PICTURES to a directory to write them";
  const RemasterScene scene = RemasterScene::Build(testing::BuiltMap(), testing::ProgramDac());
  struct Shot {
    RemasterView view;
    std::vector<double> counters;
  };
  const Shot shots[] = {
      {testing::FittedView(1920, 1440, false), {-1000.0, 0.0, 1000.0}},
      {testing::FittedView(3840, 2160, true), {-1000.0, 0.0, 1000.0}},
      {testing::FilledView(1920, 1080), {-1499.0, -1000.0, 0.0, 1000.0, 1551.0}},
      {testing::FilledView(3840, 2160), {-1000.0, 0.0, 1000.0}},
      {testing::FilledView(1920, 1080, true), {0.0, 2000.0, 4000.0, 1e6 + 0.25, 1e9 + 0.5}},
  };
  for (const Shot& shot : shots) {
    const RemasterView& view = shot.view;
    for (const double counter : shot.counters) {
      const auto picture = testing::RenderRemasterPicture(ChosenRemasterKernel(), scene, counter, view);
      const std::string path = std::string(directory) + "/remaster-" + std::to_string(view.width) + "x" +
                               std::to_string(view.height) + (view.widescreen ? "-wide" : "") +
                               (view.fill ? "-fill" : "") + (view.endless ? "-endless" : "") + "-T" +
                               std::to_string(static_cast<long long>(counter)) + ".png";
      std::string error;
      EXPECT_TRUE(testing::WriteRgbPng(path, view.width, view.height, picture, error)) << error;
    }
  }
}

}  // namespace
}  // namespace cloudplane

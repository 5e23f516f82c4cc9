// Remastered pictures to look at: with CLOUDPLANE_REMASTER_PICTURES set to a
// directory, writes the views the remastered mode is judged by (1920x1440
// and 3840x2160 widescreen at three moments of the run) there as PNGs.
// Without it the test is skipped; it checks nothing a viewer would not see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
  for (const RemasterView view : {testing::FittedView(1920, 1440, false), testing::FittedView(3840, 2160, true)}) {
    for (const double counter : {-1000.0, 0.0, 1000.0}) {
      const auto picture = testing::RenderRemasterPicture(ChosenRemasterKernel(), scene, counter, view);
      const std::string path = std::string(directory) + "/remaster-" + std::to_string(view.width) + "x" +
                               std::to_string(view.height) + (view.widescreen ? "-wide" : "") + "-T" +
                               std::to_string(static_cast<int>(counter)) + ".png";
      std::string error;
      EXPECT_TRUE(testing::WriteRgbPng(path, view.width, view.height, picture, error)) << error;
    }
  }
}

}  // namespace
}  // namespace cloudplane

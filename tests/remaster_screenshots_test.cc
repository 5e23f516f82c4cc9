// --screenshot T:FILE.png in the remastered view, end to end: the headless
// binary's files are 8-bit RGB pictures at --size, equal to the renderer's
// own picture at T, in each framing and on the endless clock too (far out,
// written at once); a moment the run never reaches leaves no file and one
// line; --stats adds the pictures' render times.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "map/build.h"
#include "remaster/kernels.h"
#include "screen/remaster_view.h"
#include "tests/support/capture_support.h"
#include "tests/support/process.h"
#include "tests/support/remaster_reference.h"
#include "tests/support/rgb_png.h"

namespace cloudplane {
namespace {

using testing::CloudplaneBinary;
using testing::RunProcess;

TEST(RemasterScreenshotsTest, FilesHoldTheRenderersPictureAtT) {
  struct Shot {
    const char* moment;
    double counter;
    const char* name;
  };
  struct Case {
    const char* size = nullptr;
    int width = 0;
    int height = 0;
    RemasterStyle style;
    std::vector<Shot> shots;
  };
  const Case kCases[] = {
      {"400x300", 400, 300, {}, {{"250.25", 250.25, "a.png"}, {"-1499", -1499, "first.png"}}},
      {"640x360", 640, 360, {.widescreen = true}, {{"1551", 1551, "last.png"}, {"-700.5", -700.5, "b.png"}}},
      {"480x360", 480, 360, {.fill = true}, {{"0", 0, "filled.png"}}},
      // Endless and filled: a billion frames out, and past the flight's end.
      {"640x360",
       640,
       360,
       {.fill = true, .endless = true},
       {{"1000000000.5", 1e9 + 0.5, "far.png"}, {"5000.25", 5000.25, "later.png"}}},
  };
  const RemasterScene scene = BuildRemasterScene(kMapSeed, testing::ProgramDac());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    testing::TempDir dir;
    std::vector<std::string> argv{CloudplaneBinary(), "--headless", "--view", "remaster", "--size", c.size};
    if (c.style.widescreen) argv.emplace_back("--widescreen");
    if (c.style.fill) argv.emplace_back("--fill");
    if (c.style.endless) argv.emplace_back("--endless");
    for (const Shot& shot : c.shots) {
      argv.insert(argv.end(), {"--screenshot", std::string(shot.moment) + ":" + (dir / shot.name)});
    }
    const auto result = RunProcess(argv);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const RemasterView view = RemasterViewFor(c.width, c.height, c.style);
    for (const Shot& shot : c.shots) {
      SCOPED_TRACE(shot.moment);
      const auto picture = testing::ReadRgbPng(dir / shot.name);
      ASSERT_TRUE(picture) << "not an 8-bit RGB PNG";
      EXPECT_EQ(picture->width, c.width);
      EXPECT_EQ(picture->height, c.height);
      // The same kernel in this process and in the binary on this processor.
      EXPECT_TRUE(picture->xrgb == testing::RenderRemasterPicture(ChosenRemasterKernel(), scene, shot.counter, view));
    }
  }
}

TEST(RemasterScreenshotsTest, MomentNotReachedLeavesNoFile) {
  testing::TempDir dir;
  // A byte typed ahead ends the run after its first frame.
  const auto result = RunProcess({CloudplaneBinary(), "--headless", "--view", "remaster", "--stats", "--screenshot",
                                  "-1499:" + (dir / "first.png"), "--screenshot", "-1498.5:" + (dir / "later.png")},
                                 "x");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("cloudplane: not written: " + (dir / "later.png") +
                            " (T -1498.5); the run ended after frame -1499\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("\n1 remastered picture written, rendered in "), std::string::npos) << result.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"first.png"});
}

}  // namespace
}  // namespace cloudplane

// The terminal host in real terminals with pixels, under a virtual X
// server: xterm emulating a VT340 (sixel) and kitty (its graphics
// protocol). A screenshot shows the band of the plane where the program
// puts it, in the program's colours.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "screen/picture_layout.h"
#include "tests/support/box_picture.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/process.h"
#include "tests/support/window_picture.h"
#include "tests/support/x_window.h"
#include "tests/support/xvfb.h"
#include "tests/support/xwd_image.h"

namespace cloudplane {
namespace {

using testing::ReadFile;
using testing::RgbImage;

// The plane's pixels: blue above red, as the palette's ramps are.
bool PlaneColoured(std::uint32_t pixel) { return (pixel & 0xFF) > (pixel >> 16 & 0xFF) + 8; }

struct Box {
  int left = 0;
  int top = 0;
  int right = -1;  // inclusive
  int bottom = -1;
};

Box PlaneBox(const RgbImage& image) {
  Box box{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!PlaneColoured(image.At(x, y))) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

std::optional<RgbImage> Screenshot(const std::string& display, const std::string& path) {
  if (testing::RunProcess({"/usr/bin/env", "xwd", "-root", "-silent", "-display", display, "-out", path}).exitCode !=
      0) {
    return std::nullopt;
  }
  return testing::ReadXwd(path);
}

TEST(TerminalEmulatorTest, TheBandInXtermAndKitty) {
  struct Case {
    const char* name;
    const char* program;
    const char* protocol;
    int slack;  // sixel's colours are in percent
  };
  const Case kCases[] = {
      {"xterm -ti vt340", "xterm", "sixel", 2},
      {"kitty", "kitty", "kitty graphics", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (testing::RunProcess({"/usr/bin/env", "sh", "-c", std::string("command -v ") + c.program}).exitCode != 0) {
      GTEST_SKIP() << c.program << " is not installed";
    }
    testing::XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.Start(error)) << error;
    testing::TempDir dir;
    const std::string title = "cloudplane-terminal-test";
    const std::string run = "echo $$ > " + (dir / "pid") + "; exec " + testing::CloudplaneBinary() +
                            " --terminal --fps 8 --stats 2> " + (dir / "err");
    std::vector<std::string> argv;
    if (std::string(c.program) == "xterm") {
      argv = {"xterm", "-ti", "vt340", "-geometry", "100x30+0+0", "-T", title, "-e", "sh", "-c", run};
    } else {
      argv = {"kitty", "--title", title, "-o", "remember_window_size=no", "sh", "-c", run};
    }
    testing::ChildProcess terminal;
    ASSERT_TRUE(terminal.Start(argv, {"DISPLAY=" + xvfb.Display(), "TMUX"}));
    // The band, once it is drawn and holds still for a moment.
    std::optional<RgbImage> shot;
    Box box;
    ASSERT_TRUE(testing::Eventually([&] {
      shot = Screenshot(xvfb.Display(), dir / "shot.xwd");
      if (shot) box = PlaneBox(*shot);
      return box.right - box.left > 100;
    })) << "no band drawn: "
        << ReadFile(dir / "err");
    const std::optional<testing::XWindowInfo> window = testing::FindWindow(xvfb.Display(), title);
    ASSERT_TRUE(window);

    const std::string pid = ReadFile(dir / "pid");
    ASSERT_FALSE(pid.empty());
    kill(static_cast<pid_t>(std::stol(pid)), SIGTERM);
    ASSERT_TRUE(testing::Eventually([&] { return ReadFile(dir / "err").find(" frames shown") != std::string::npos; }))
        << ReadFile(dir / "err");
    const std::string err = ReadFile(dir / "err");
    int width = 0;
    int height = 0;
    const auto at = err.find(std::string("; ") + c.protocol + " at ");
    ASSERT_NE(at, std::string::npos) << err;
    ASSERT_EQ(std::sscanf(err.c_str() + at + 2 + std::string(c.protocol).size(), " at %dx%d pixels", &width, &height),
              2)
        << err;

    // Where the program put the band: at the top of the 4:3 picture, the
    // classic screen's columns 32 to 287, rows 0 to 95; the terminal's text
    // area starts within a few pixels of its window's corner (a border).
    const PictureRect fit = FitPicture(width, height);
    const int left = fit.x + fit.width * 32 / 320;
    const int right = fit.x + fit.width * 288 / 320 - 1;
    const int bottom = fit.y + fit.height * 96 / 200 - 1;
    constexpr int kBorder = 4;
    EXPECT_NEAR(box.left - window->x, left, kBorder);
    EXPECT_NEAR(box.right - box.left, right - left, 2);
    EXPECT_NEAR(box.top - window->y, fit.y, kBorder);
    EXPECT_NEAR(box.bottom - box.top, bottom - fit.y, 2);
    // Its pixels are the program's colours.
    const std::vector<std::uint32_t> colours = testing::ProgramColours();
    int foreign = 0;
    for (int y = box.top + 1; y < box.bottom; ++y) {
      for (int x = box.left + 1; x < box.right; ++x) {
        const std::uint32_t pixel = shot->At(x, y);
        const bool known = std::any_of(colours.begin(), colours.end(), [&](std::uint32_t colour) {
          return testing::ChannelDifference(pixel, colour) <= c.slack;
        });
        if (!known) ++foreign;
      }
    }
    EXPECT_EQ(foreign, 0) << "pixels not of the program's colours";
    terminal.Wait(testing::kDeadlineSeconds);
  }
}

}  // namespace
}  // namespace cloudplane

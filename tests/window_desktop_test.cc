// The window on a desktop: under a window manager (openbox on Xvfb), with a
// home of its own for each run. Its title and overlay tell its state (the
// overlay only ever on the screen, never in F12's file), F12 writes into the
// pictures folder, the settings are remembered between runs (a broken file
// is told and passed over), and the window opens with its whole frame on a
// small screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/process.h"
#include "tests/support/x_window.h"
#include "tests/support/xvfb.h"
#include "tests/support/xwd_image.h"

namespace cloudplane {
namespace {

using testing::ChildProcess;
using testing::CloudplaneBinary;
using testing::ProcessResult;
using testing::RgbImage;
using testing::XWindowInfo;

const std::string kDash = " \u2014 ";

class WindowDesktopTest : public ::testing::Test {
 protected:
  void StartScreen(int width, int height) {
    std::string error;
    ASSERT_TRUE(xvfb_.Start(error, width, height)) << error;
    ASSERT_TRUE(xvfb_.StartWindowManager(error)) << error;
  }

  void SetUp() override { mkdir((home_ / "config").c_str(), 0700); }

  // A run in the home of this test (settings in home/config).
  void Start(ChildProcess& child, std::vector<std::string> args) {
    args.insert(args.begin(), CloudplaneBinary());
    ASSERT_TRUE(child.Start(args, {"DISPLAY=" + xvfb_.Display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                   "HOME=" + home_.path(), "XDG_CONFIG_HOME=" + home_ / "config"}));
  }

  void WriteSettings(const std::string& text) {
    mkdir((home_ / "config/cloudplane").c_str(), 0700);
    std::FILE* file = std::fopen((home_ / "config/cloudplane/settings").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }

  std::optional<XWindowInfo> WaitForWindow(ChildProcess& child) {
    std::optional<XWindowInfo> window;
    const bool found =
        child.RunsUntil([&] { return (window = testing::FindWindow(xvfb_.Display(), "cloudplane")).has_value(); });
    return found ? window : std::nullopt;
  }

  bool TitleBecomes(ChildProcess& child, unsigned long window, const std::string& title) {
    return child.RunsUntil([&] { return testing::WindowTitle(xvfb_.Display(), window) == title; });
  }

  ProcessResult Tool(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"/usr/bin/env", "DISPLAY=" + xvfb_.Display()});
    return testing::RunProcess(argv, std::nullopt, testing::kDeadlineSeconds);
  }

  void Keys(const XWindowInfo& window, const std::vector<std::string>& keys) {
    ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", std::to_string(window.id)}).exitCode, 0);
    std::vector<std::string> argv{"xdotool", "key"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    ASSERT_EQ(Tool(argv).exitCode, 0);
  }

  std::optional<RgbImage> Screenshot(const std::string& name) {
    const std::string path = "window-desktop-" + name + ".xwd";
    if (Tool({"xwd", "-root", "-silent", "-out", path}).exitCode != 0) return std::nullopt;
    return testing::ReadXwd(path);
  }

  // Pixels of the overlay's white text in the window's bottom left corner,
  // where the exact view's screen is black.
  static int TextPixels(const RgbImage& image, const XWindowInfo& window) {
    int count = 0;
    for (int y = window.y + window.height / 2; y < window.y + window.height; ++y) {
      for (int x = window.x; x < window.x + window.width / 2; ++x) {
        const std::uint32_t pixel = image.At(x, y);
        if ((pixel & 0xFF) > 0xE0 && ((pixel >> 8) & 0xFF) > 0xE0 && ((pixel >> 16) & 0xFF) > 0xE0) ++count;
      }
    }
    return count;
  }

  // Waits until the window's corner has (or has not) the overlay's text.
  bool OverlayShown(ChildProcess& child, const XWindowInfo& window, bool shown, const std::string& name) {
    return child.RunsUntil([&] {
      const auto image = Screenshot(name);
      return image && (TextPixels(*image, window) > 40) == shown;
    });
  }

  testing::XvfbServer xvfb_;
  testing::TempDir home_;
};

// Title and overlay through a run: the keys over the picture at the start,
// gone with F1; Pause in the title and a notice; F12's file (the screen
// alone) in the pictures folder's cloudplane/, named by the frame's place
// in the flight, with its name on the picture; F2's view in the title.
TEST_F(WindowDesktopTest, TitleAndOverlayTellTheState) {
  StartScreen(1280, 1024);
  ChildProcess child;
  Start(child, {"--scale", "2"});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  EXPECT_TRUE(TitleBecomes(child, window->id, "cloudplane"));
  EXPECT_TRUE(OverlayShown(child, *window, true, "keys")) << "no keys over the picture at the start";
  Keys(*window, {"F1"});
  EXPECT_TRUE(OverlayShown(child, *window, false, "no-keys")) << "F1 leaves the keys";

  Keys(*window, {"Pause"});
  EXPECT_TRUE(TitleBecomes(child, window->id, "cloudplane" + kDash + "paused"));
  EXPECT_TRUE(OverlayShown(child, *window, true, "paused")) << "no notice while paused";
  Keys(*window, {"F12"});
  const std::string framePrefix = "cloudplane: frame ";
  const auto line = child.WaitForErrLine(framePrefix);
  ASSERT_TRUE(line) << child.Wait(1).err;
  const std::int32_t held = std::stoi(line->substr(framePrefix.size()));
  char name[64];
  std::snprintf(name, sizeof name, "cloudplane-frame-%04d.png", held - kFirstFrame + 1);
  const std::string folder = home_ / "Pictures/cloudplane";
  EXPECT_EQ(*line, framePrefix + std::to_string(held) + " written to " + folder + "/" + name);
  ASSERT_TRUE(testing::WaitForFile(folder + "/" + name));
  const std::string headless = home_ / "headless.png";
  ASSERT_EQ(
      testing::RunProcess({CloudplaneBinary(), "--headless", "--screenshot", std::to_string(held) + ":" + headless})
          .exitCode,
      0);
  EXPECT_EQ(testing::ReadFile(folder + "/" + name), testing::ReadFile(headless)) << "F12's file is the screen alone";

  Keys(*window, {"F2"});
  EXPECT_TRUE(TitleBecomes(child, window->id, "cloudplane" + kDash + "remastered, paused"));
  Keys(*window, {"a"});
  EXPECT_TRUE(TitleBecomes(child, window->id, "cloudplane" + kDash + "remastered")) << "the key ends the pause";
  Keys(*window, {"b"});
  const ProcessResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

// F12 with no --screenshot-dir: cloudplane/ in the XDG pictures folder the
// user's user-dirs.dirs names, else in ~/Pictures, made at the first one.
TEST_F(WindowDesktopTest, F12WritesIntoThePicturesFolder) {
  StartScreen(1280, 1024);
  struct Case {
    const char* name;
    std::string userDirs;  // "": none
    std::string folder;
  };
  const Case kCases[] = {
      {"no user-dirs.dirs", "", home_ / "Pictures/cloudplane"},
      {"XDG_PICTURES_DIR", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home_ / "Bilder/cloudplane"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteSettings("keys = no\n");
    std::FILE* dirs = std::fopen((home_ / "config/user-dirs.dirs").c_str(), "w");
    ASSERT_NE(dirs, nullptr);
    std::fputs(c.userDirs.c_str(), dirs);
    std::fclose(dirs);
    ChildProcess child;
    Start(child, {});
    const auto window = WaitForWindow(child);
    ASSERT_TRUE(window) << child.Wait(1).err;
    Keys(*window, {"F12"});
    const auto line = child.WaitForErrLine("cloudplane: frame ");
    ASSERT_TRUE(line) << child.Wait(1).err;
    EXPECT_NE(line->find(" written to " + c.folder + "/cloudplane-frame-"), std::string::npos) << *line;
    EXPECT_TRUE(testing::Eventually([&] {
      struct stat info {};
      return stat(c.folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }));
    Keys(*window, {"a"});
    EXPECT_EQ(child.Wait().exitCode, 0);
  }
}

// The view, scale and scaling as the window was left come back in the next
// run; the command line wins; a broken file is one line a bad entry and the
// rest still read; --no-settings reads and writes nothing.
TEST_F(WindowDesktopTest, SettingsAreRememberedAndABrokenFileIsTold) {
  StartScreen(1280, 1024);
  WriteSettings("keys = no\n");
  const std::string path = home_ / "config/cloudplane/settings";
  {
    ChildProcess child;
    Start(child, {"--view", "remaster", "--scale", "2"});
    const auto window = WaitForWindow(child);
    ASSERT_TRUE(window) << child.Wait(1).err;
    ASSERT_TRUE(TitleBecomes(child, window->id, "cloudplane" + kDash + "remastered"));
    Keys(*window, {"F4", "F3"});
    ASSERT_TRUE(testing::RequestClose(xvfb_.Display(), window->id));
    ASSERT_EQ(child.Wait().exitCode, 0);
    const std::string written = testing::ReadFile(path);
    for (const char* setting :
         {"view = remaster\n", "framing = widescreen\n", "fullscreen = no\n", "scale = 2\n", "scaling = integer\n",
          "keys = no\n"}) {
      EXPECT_NE(written.find(setting), std::string::npos) << setting << " not in\n" << written;
    }
  }
  {
    // As left: the remastered view in a 640x480 window.
    ChildProcess child;
    Start(child, {});
    const auto window = WaitForWindow(child);
    ASSERT_TRUE(window) << child.Wait(1).err;
    EXPECT_TRUE(TitleBecomes(child, window->id, "cloudplane" + kDash + "remastered"));
    EXPECT_EQ(window->width, 640);
    EXPECT_EQ(window->height, 480);
    ASSERT_TRUE(testing::RequestClose(xvfb_.Display(), window->id));
    EXPECT_EQ(child.Wait().exitCode, 0);
  }
  {
    // The command line wins, and a broken file is told, never fatal.
    WriteSettings("keys = no\nview = remaster\nscale = 99\nbogus\n");
    ChildProcess child;
    Start(child, {"--view", "classic"});
    const auto window = WaitForWindow(child);
    ASSERT_TRUE(window) << child.Wait(1).err;
    EXPECT_TRUE(TitleBecomes(child, window->id, "cloudplane"));
    EXPECT_EQ(window->width, 960) << "the default scale, the file's being bad";
    ASSERT_TRUE(testing::RequestClose(xvfb_.Display(), window->id));
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "cloudplane: " + path +
                              " line 3: scale takes a whole number from 1 to 16, not '99' (the line is left out)\n"
                              "cloudplane: " +
                              path + " line 4: 'bogus' is not key = value (the line is left out)\nGenerating map...\n");
  }
  {
    WriteSettings("view = remaster\n");
    ChildProcess child;
    Start(child, {"--no-settings", "--stats"});
    const auto window = WaitForWindow(child);
    ASSERT_TRUE(window) << child.Wait(1).err;
    EXPECT_TRUE(TitleBecomes(child, window->id, "cloudplane"));
    ASSERT_TRUE(testing::RequestClose(xvfb_.Display(), window->id));
    EXPECT_EQ(child.Wait().exitCode, 0);
    EXPECT_EQ(testing::ReadFile(path), "view = remaster\n") << "--no-settings wrote the file";
  }
}

// On a 1366x768 screen the window opens centred with its whole frame (title
// bar and borders, as openbox tells them) on the screen.
TEST_F(WindowDesktopTest, FrameInsideASmallScreen) {
  StartScreen(1366, 768);
  WriteSettings("keys = no\n");
  ChildProcess child;
  Start(child, {});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  std::optional<testing::FrameOnScreen> frame;
  ASSERT_TRUE(testing::Eventually([&] {
    frame = testing::WindowFrame(xvfb_.Display(), window->id);
    return frame && frame->height > window->height;
  })) << "no frame around the window";
  EXPECT_GE(frame->x, 0);
  EXPECT_GE(frame->y, 0);
  EXPECT_LE(frame->x + frame->width, 1366);
  EXPECT_LE(frame->y + frame->height, 768);
  // Centred: the same room either side, give or take a pixel.
  EXPECT_LE(std::abs(frame->x - (1366 - frame->x - frame->width)), 1);
  EXPECT_LE(std::abs(frame->y - (768 - frame->y - frame->height)), 1);
  ASSERT_TRUE(testing::RequestClose(xvfb_.Display(), window->id));
  EXPECT_EQ(child.Wait().exitCode, 0);
}

}  // namespace
}  // namespace cloudplane

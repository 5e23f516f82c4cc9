// The wallpaper on Wayland for real, under a private headless sway with two
// outputs of different sizes: what each output shows, what the wallpaper
// draws while a fullscreen window covers an output, how it follows a mode
// change, and how it ends. The pictures drawn are counted from the client's
// own protocol log (WAYLAND_DEBUG): each is one commit of its output's
// surface.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/process.h"
#include "tests/support/rgb_png.h"
#include "tests/support/sway.h"

namespace cloudplane {
namespace {

using testing::ChildProcess;
using testing::CloudplaneBinary;
using testing::RgbPicture;
using testing::SwaySession;

struct Rgb {
  int r;
  int g;
  int b;
};

Rgb At(const RgbPicture& picture, int x, int y) {
  const std::uint32_t pixel = picture.xrgb[static_cast<std::size_t>(y) * picture.width + x];
  return {static_cast<int>(pixel >> 16 & 0xff), static_cast<int>(pixel >> 8 & 0xff), static_cast<int>(pixel & 0xff)};
}

bool Black(Rgb c) { return c.r + c.g + c.b < 12; }

// The filled remastered view over the whole output: the cloud ceiling's blue
// and grey everywhere (its palette has no black above the horizon), mostly
// blue; never the compositor's own even grey background.
bool FilledWithThePlane(const std::optional<RgbPicture>& picture, int width, int height) {
  if (!picture || picture->width != width || picture->height != height) return false;
  int samples = 0;
  int blue = 0;
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 7) {
      const Rgb c = At(*picture, x, y);
      if (Black(c) || c.b < c.r) return false;
      ++samples;
      if (c.b > c.r + 30) ++blue;
    }
  }
  return blue > samples / 4;
}

// The digits right after the first `marker` in `line`, or empty.
std::string NumberAfter(const std::string& line, const std::string& marker) {
  const auto at = line.find(marker);
  if (at == std::string::npos) return {};
  const auto start = at + marker.size();
  const auto end = line.find_first_not_of("0123456789", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The outputs' names and how many pictures the wallpaper committed to each,
// from its protocol log: the layer surface made for each output's
// wl_surface, each output's name, each commit of a surface.
class CommitCounts {
 public:
  explicit CommitCounts(const std::string& log) {
    std::map<std::string, std::string> surfaceOutput;
    std::map<std::string, std::string> outputName;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find(".get_layer_surface(") != std::string::npos) {
        surfaceOutput[NumberAfter(line, ", wl_surface@")] = NumberAfter(line, ", wl_output@");
      } else if (const auto name = line.find(".name(\""); name != std::string::npos && line.find(" wl_output@") != std::string::npos) {
        const auto start = name + 7;
        outputName[NumberAfter(line, " wl_output@")] = line.substr(start, line.find('"', start) - start);
      } else if (line.ends_with(".commit()") && line.find("-> wl_surface@") != std::string::npos) {
        const std::string surface = NumberAfter(line, "-> wl_surface@");
        if (surfaceOutput.contains(surface)) ++commits_[outputName[surfaceOutput[surface]]];
      }
    }
  }
  // Less one: the first commit of each surface has no picture yet.
  int Pictures(const std::string& output) const {
    const auto found = commits_.find(output);
    return found == commits_.end() ? 0 : found->second - 1;
  }

 private:
  std::map<std::string, int> commits_;
};

class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sway_.Start({"1280x720", "800x600"}, error)) << error;
  }

  bool StartWallpaper(ChildProcess& child, std::vector<std::string> options = {}) {
    std::vector<std::string> argv{CloudplaneBinary(), "--wallpaper"};
    argv.insert(argv.end(), options.begin(), options.end());
    return sway_.Run(child, argv, {"WAYLAND_DEBUG=client"});
  }

  CommitCounts Counts(const ChildProcess& child) const { return CommitCounts(child.ErrSoFar()); }

  SwaySession sway_;
};

TEST_F(WallpaperTest, FillsEveryOutputAndFollowsAModeChange) {
  ChildProcess wallpaper;
  ASSERT_TRUE(StartWallpaper(wallpaper));
  // Each output at its own size, filled: 16:9 and 4:3 alike.
  std::optional<RgbPicture> shot;
  EXPECT_TRUE(wallpaper.RunsUntil([&] { return FilledWithThePlane(shot = sway_.Screenshot("HEADLESS-1"), 1280, 720); }))
      << (shot ? std::to_string(shot->width) + "x" + std::to_string(shot->height) : "no screenshot");
  EXPECT_TRUE(wallpaper.RunsUntil([&] { return FilledWithThePlane(sway_.Screenshot("HEADLESS-2"), 800, 600); }));
  // The flight moves on: a later picture differs.
  const auto before = sway_.Screenshot("HEADLESS-2");
  ASSERT_TRUE(before);
  EXPECT_TRUE(wallpaper.RunsUntil([&] {
    const auto now = sway_.Screenshot("HEADLESS-2");
    return now && now->xrgb != before->xrgb;
  }));

  ASSERT_TRUE(sway_.Command("output HEADLESS-2 mode 1024x768"));
  EXPECT_TRUE(wallpaper.RunsUntil([&] { return FilledWithThePlane(sway_.Screenshot("HEADLESS-2"), 1024, 768); }));

  wallpaper.Signal(SIGTERM);
  const testing::ProcessResult result = wallpaper.Wait();
  EXPECT_EQ(result.exitCode, 0);
  // Nothing of its own on standard error (the protocol log aside).
  EXPECT_EQ(result.err.find("cloudplane"), std::string::npos) << result.err.substr(0, 400);
}

// The window itself on Wayland (SDL's own driver): fullscreen on the first
// output, the 4:3 picture with its band at the top, between black bars. And
// the wallpaper under it gets no frame callbacks, so it draws nothing there
// while it goes on drawing the other output, and resumes once the window has
// gone.
TEST_F(WallpaperTest, DrawsNothingWhileAFullscreenWindowCoversIt) {
  ChildProcess wallpaper;
  ASSERT_TRUE(StartWallpaper(wallpaper));
  ASSERT_TRUE(wallpaper.RunsUntil([&] { return Counts(wallpaper).Pictures("HEADLESS-1") > 0; }));

  ChildProcess window;
  // SDL's Wayland driver leaves libwayland's objects of its own behind at
  // the end, which a sanitizer build would report as the window's leaks.
  testing::TempDir dir;
  const std::string suppressions = dir / "lsan.supp";
  std::ofstream(suppressions) << "leak:libwayland-client.so\n";
  chmod(dir.path().c_str(), 0755);
  ASSERT_TRUE(sway_.Run(window, {CloudplaneBinary(), "--fullscreen", "--loop"},
                        {"SDL_VIDEODRIVER=wayland", "LSAN_OPTIONS=suppressions=" + suppressions}));
  // 1280x720 holds a 960x720 picture: bars of 160 at the sides; the band is
  // the top 96 of its 200 rows.
  const auto windowShown = [&] {
    const auto shot = sway_.Screenshot("HEADLESS-1");
    if (!shot || shot->width != 1280 || shot->height != 720) return false;
    const Rgb band = At(*shot, 640, 100);
    return Black(At(*shot, 40, 100)) && Black(At(*shot, 1240, 100)) && !Black(band) && band.b >= band.r &&
           Black(At(*shot, 640, 600));
  };
  ASSERT_TRUE(window.RunsUntil(windowShown));
  // Any frame callback already on its way has come once the other output
  // has had a few more.
  const int other = Counts(wallpaper).Pictures("HEADLESS-2");
  ASSERT_TRUE(wallpaper.RunsUntil([&] { return Counts(wallpaper).Pictures("HEADLESS-2") > other + 5; }));
  const int covered = Counts(wallpaper).Pictures("HEADLESS-1");
  const int later = Counts(wallpaper).Pictures("HEADLESS-2");
  ASSERT_TRUE(wallpaper.RunsUntil([&] { return Counts(wallpaper).Pictures("HEADLESS-2") > later + 60; }));
  EXPECT_EQ(Counts(wallpaper).Pictures("HEADLESS-1"), covered);
  EXPECT_TRUE(windowShown());

  window.Signal(SIGTERM);
  const testing::ProcessResult windowEnd = window.Wait();
  EXPECT_EQ(windowEnd.exitCode, 143) << windowEnd.err;
  EXPECT_TRUE(wallpaper.RunsUntil([&] { return Counts(wallpaper).Pictures("HEADLESS-1") > covered + 10; }));
  // The compositor shows the output's new pictures once it has let the
  // window's last one go, which on a loaded machine may take a while.
  EXPECT_TRUE(wallpaper.RunsUntil([&] { return FilledWithThePlane(sway_.Screenshot("HEADLESS-1"), 1280, 720); }));
  wallpaper.Signal(SIGINT);
  EXPECT_EQ(wallpaper.Wait().exitCode, 0);
}

// The exact view fills each output 4:3 between black bars.
TEST_F(WallpaperTest, TheExactView) {
  ChildProcess wallpaper;
  ASSERT_TRUE(StartWallpaper(wallpaper, {"--view", "classic"}));
  struct Case {
    const char* output;
    int width;
    int height;
  };
  for (const Case& c : {Case{"HEADLESS-1", 1280, 720}, Case{"HEADLESS-2", 800, 600}}) {
    SCOPED_TRACE(c.output);
    const int width = c.width;
    const int height = c.height;
    const std::string output = c.output;
    // The 4:3 picture's band: its top 96 of 200 rows.
    const int left = (width - height * 4 / 3) / 2;
    const int top = (height - std::min(height, width * 3 / 4)) / 2;
    const int bandRow = top + std::min(height, width * 3 / 4) / 4;
    const auto exactShown = [&] {
      const auto shot = sway_.Screenshot(output);
      return shot && shot->width == width && (left < 10 || Black(At(*shot, left / 2, bandRow))) &&
             !Black(At(*shot, width / 2, bandRow)) && Black(At(*shot, width / 2, height - 10));
    };
    EXPECT_TRUE(wallpaper.RunsUntil(exactShown));
  }
  wallpaper.Signal(SIGTERM);
  EXPECT_EQ(wallpaper.Wait().exitCode, 0);
}

// --output-fps caps each output's pictures.
TEST_F(WallpaperTest, OutputFpsCapsThePictures) {
  ChildProcess wallpaper;
  ASSERT_TRUE(StartWallpaper(wallpaper, {"--output-fps", "10", "--stats"}));
  // At 10 pictures a second at most, over the time the program's own
  // statistics give.
  ASSERT_TRUE(wallpaper.RunsUntil([&] { return Counts(wallpaper).Pictures("HEADLESS-2") >= 20; }));
  wallpaper.Signal(SIGTERM);
  const testing::ProcessResult result = wallpaper.Wait();
  EXPECT_EQ(result.exitCode, 0);
  const auto shown = result.err.find(" frames shown in ");
  ASSERT_NE(shown, std::string::npos) << result.err.substr(result.err.size() - 400);
  const double seconds = std::stod(result.err.substr(shown + 17));
  const CommitCounts counts(result.err);
  for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
    SCOPED_TRACE(output);
    EXPECT_LE(counts.Pictures(output), 10 * seconds + 2);
    EXPECT_GE(counts.Pictures(output), 20);
  }
}

TEST_F(WallpaperTest, ACompositorThatGoesAwayIsOneLineAndExit1) {
  ChildProcess wallpaper;
  ASSERT_TRUE(sway_.Run(wallpaper, {CloudplaneBinary(), "--wallpaper"}));
  ASSERT_TRUE(wallpaper.RunsUntil([&] { return FilledWithThePlane(sway_.Screenshot("HEADLESS-2"), 800, 600); }));
  sway_.Stop();
  const testing::ProcessResult result = wallpaper.Wait();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "cloudplane: lost the connection to the Wayland compositor\n");
}

TEST(WallpaperNoCompositorTest, IsOneLineAndExit1) {
  testing::TempDir runtime;
  const testing::ProcessResult result =
      testing::RunProcess({"env", "XDG_RUNTIME_DIR=" + runtime.path(), "WAYLAND_DISPLAY=wayland-none",
                           CloudplaneBinary(), "--wallpaper"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "cloudplane: cannot draw the wallpaper: cannot connect to the Wayland compositor at wayland-none\n");
}

}  // namespace
}  // namespace cloudplane

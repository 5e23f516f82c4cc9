// The window host for real, in a private Xvfb: what is on the X screen, and
// how a key, the window's close button and signals end the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/present.h"
#include "driver/demo.h"
#include "host/capture/png_image.h"
#include "host/window/window_icon.h"
#include "map/build.h"
#include "screen/picture_layout.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/error_report.h"
#include "tests/support/eventually.h"
#include "tests/support/limits.h"
#include "tests/support/process.h"
#include "tests/support/rgb_png.h"
#include "tests/support/stats_line.h"
#include "tests/support/window_picture.h"
#include "tests/support/x_window.h"
#include "tests/support/xvfb.h"
#include "tests/support/xwd_image.h"

namespace cloudplane {
namespace {

using testing::ChildProcess;
using testing::CloudplaneBinary;
using testing::InPlane;
using testing::MatchingFrame;
using testing::ProcessResult;
using testing::ProgramColours;
using testing::RgbImage;
using testing::SampleScreen;
using testing::StatsFrames;
using testing::XWindowInfo;

constexpr double kRunTimeout = 180;  // seconds; the whole paced run is 43.5

// Every window run of these tests keeps its settings, pictures folder and
// screenshots in a home of its own, and each test starts from settings that
// leave out the keys over the picture at the start (they would cover the
// screen the tests compare); the runs of one test share them.
std::string& TestHome() {
  static std::string home;
  return home;
}

class IsolatedHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = "/tmp/cloudplane-window-home.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    TestHome() = pattern;
    ASSERT_EQ(mkdir((TestHome() + "/config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((TestHome() + "/config/cloudplane").c_str(), 0700), 0);
    setenv("HOME", TestHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (TestHome() + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (!TestHome().empty()) std::system(("rm -rf '" + TestHome() + "'").c_str());
  }
};

class FreshSettings : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& /*test*/) override {
    if (TestHome().empty()) return;
    std::FILE* settings = std::fopen((TestHome() + "/config/cloudplane/settings").c_str(), "w");
    if (settings == nullptr) return;
    std::fputs("keys = no\n", settings);
    std::fclose(settings);
  }
};

const bool kIsolatedHome = [] {
  ::testing::AddGlobalTestEnvironment(new IsolatedHome);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
  return true;
}();

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(xvfb_.Start(error)) << error;
  }

  void Start(ChildProcess& child, std::vector<std::string> args) {
    args.insert(args.begin(), CloudplaneBinary());
    ASSERT_TRUE(child.Start(args, {"DISPLAY=" + xvfb_.Display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}));
  }

  // Whether the run has opened its window (shown or not yet), while it lasts.
  bool WaitForWindowOpened(ChildProcess& child) {
    return child.RunsUntil([&] {
      const ProcessResult tree = Tool({"xdotool", "search", "--name", "^cloudplane( \u2014 .*)?$"});
      return tree.exitCode == 0 && !tree.out.empty();
    });
  }

  // The cloudplane window once it is on the screen (and `fits`, if given),
  // while the run lasts.
  std::optional<XWindowInfo> WaitForWindow(ChildProcess& child,
                                           const std::function<bool(const XWindowInfo&)>& fits = {}) {
    std::optional<XWindowInfo> window;
    const bool found = child.RunsUntil([&] {
      window = testing::FindWindow(xvfb_.Display(), "cloudplane");
      return window && (!fits || fits(*window));
    });
    return found ? window : std::nullopt;
  }

  ProcessResult Tool(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"/usr/bin/env", "DISPLAY=" + xvfb_.Display()});
    return testing::RunProcess(argv, std::nullopt, testing::kDeadlineSeconds);
  }

  // The whole X screen, as xwd dumps it; the dump stays in the working
  // directory for a look at it.
  std::optional<RgbImage> Screenshot(const std::string& name) {
    const std::string path = "window-test-" + name + ".xwd";
    const ProcessResult xwd = Tool({"xwd", "-root", "-silent", "-out", path});
    if (xwd.exitCode != 0) return std::nullopt;
    return testing::ReadXwd(path);
  }

  // A screenshot taken once `shows` holds for it, while `child` runs.
  template <typename Shows>
  std::optional<RgbImage> ScreenshotWhen(ChildProcess& child, const std::string& name, Shows&& shows) {
    std::optional<RgbImage> image;
    const bool seen = child.RunsUntil([&] {
      image = Screenshot(name);
      return image && shows(*image);
    });
    return seen ? image : std::nullopt;
  }

  // A screenshot taken once the plane is drawn at (x, y) on the screen, and,
  // after a resize, once the point `black` (x, y) that only the picture's new
  // place leaves black is black (the window draws at the new size a little
  // later on a loaded machine).
  std::optional<RgbImage> ScreenshotWithPlane(ChildProcess& child, const std::string& name, int x, int y,
                                              std::optional<std::pair<int, int>> black = std::nullopt) {
    return ScreenshotWhen(child, name, [&](const RgbImage& image) {
      return image.At(x, y) != 0 && (!black || image.At(black->first, black->second) == 0);
    });
  }

  // Whether the run goes on drawing: `pictures` screenshots more, each
  // unlike the one before and not all black, while it runs. A key that
  // reached the program would end the run after the frame in hand, and the
  // window with it.
  bool KeepsDrawing(ChildProcess& child, int pictures = 2) {
    std::optional<RgbImage> last = Screenshot("drawing");
    for (int more = 0; more < pictures; ++more) {
      const auto next = ScreenshotWhen(child, "drawing", [&](const RgbImage& image) {
        return (!last || image.pixels != last->pixels) &&
               std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t pixel) { return pixel != 0; });
      });
      if (!next) return false;
      last = next;
    }
    return true;
  }

  // The program's frame that `window`'s 4:3 picture shows, once it shows one
  // that `wanted` takes, while the run lasts.
  template <typename Wanted>
  std::optional<std::int32_t> WaitForFrame(ChildProcess& child, const XWindowInfo& window, Wanted&& wanted) {
    const PictureRect picture = FitPicture(window.width, window.height);
    std::optional<std::int32_t> shown;
    const bool seen = child.RunsUntil([&] {
      const auto image = Screenshot("frame");
      shown = image ? MatchingFrame(SampleScreen(*image, window.x + picture.x, window.y + picture.y, picture.width,
                                                 picture.height))
                    : std::nullopt;
      return shown && wanted(*shown);
    });
    return seen ? shown : std::nullopt;
  }

  testing::XvfbServer xvfb_;
};

// The screen as the user sees it: a 4:3 window, the plane where the program
// put it in the program's exact colours, black elsewhere; then the same
// picture letterboxed in a wider window. A lone Shift doesn't end the run; a
// key does, long before its end.
TEST_F(WindowTest, ShowsTheScreenAt4By3AndEndsOnAKey) {
  ChildProcess child;
  Start(child, {"--stats"});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  EXPECT_EQ(window->width, 960);
  EXPECT_EQ(window->height, 720);

  struct View {
    std::string name;
    int width;
    int height;
    // The picture inside the window.
    int left;
    int top;
    int pictureWidth;
    int pictureHeight;
    // A point in the window that the picture at the view before left in
    // the plane and this one leaves black, if any: there once it is drawn.
    std::optional<std::pair<int, int>> black;
  };
  const View views[] = {
      {"default", 960, 720, 0, 0, 960, 720, std::nullopt},
      {"wide", 1200, 720, 120, 0, 960, 720, std::pair{120 + 96 - 1, 10}},  // just left of the band
      {"tall", 720, 840, 0, 150, 720, 540, std::pair{360, 75}},            // the bar above
  };
  const std::vector<std::uint32_t> colours = ProgramColours();
  const std::set<std::uint32_t> palette(colours.begin(), colours.end());
  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    // At the top left, so the largest view fits the X screen.
    const std::string id = std::to_string(window->id);
    ASSERT_EQ(Tool({"xdotool", "windowmove", "--sync", id, "0", "0"}).exitCode, 0);
    ASSERT_EQ(
        Tool({"xdotool", "windowsize", "--sync", id, std::to_string(view.width), std::to_string(view.height)}).exitCode,
        0);
    const auto moved = testing::FindWindow(xvfb_.Display(), "cloudplane");
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->width, view.width);
    ASSERT_EQ(moved->height, view.height);
    const int left = moved->x + view.left;
    const int top = moved->y + view.top;
    std::optional<std::pair<int, int>> black;
    if (view.black) black = std::pair{moved->x + view.black->first, moved->y + view.black->second};
    const auto image =
        ScreenshotWithPlane(child, view.name, left + view.pictureWidth / 2, top + view.pictureHeight / 10, black);
    ASSERT_TRUE(image);
    ASSERT_LE(moved->x + moved->width, image->width);
    ASSERT_LE(moved->y + moved->height, image->height);

    // Letterbox bars are black across their whole width.
    for (int y = moved->y; y < moved->y + moved->height; y += 7) {
      for (int x = moved->x; x < moved->x + moved->width; x += 7) {
        const bool inPicture = x >= left && x < left + view.pictureWidth && y >= top && y < top + view.pictureHeight;
        if (!inPicture) {
          ASSERT_EQ(image->At(x, y), 0u) << "bar at " << x << "," << y;
        }
      }
    }
    const std::vector<std::uint32_t> screen = SampleScreen(*image, left, top, view.pictureWidth, view.pictureHeight);
    int outsidePalette = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const std::uint32_t colour = screen[static_cast<std::size_t>(y * kScreenWidth + x)];
        if (InPlane(x, y)) {
          outsidePalette += palette.contains(colour) ? 0 : 1;
        } else {
          ASSERT_EQ(colour, 0u) << "screen pixel " << x << "," << y << " should be black";
        }
      }
    }
    EXPECT_EQ(outsidePalette, 0);
    const auto counter = MatchingFrame(screen);
    EXPECT_TRUE(counter) << "the plane area shows no frame of the program";
  }

  // Neither a lone Shift nor the fullscreen hotkey is a keystroke: once the
  // window has taken them (F11 hides the pointer over it), it goes on
  // drawing.
  const std::string id = std::to_string(window->id);
  ASSERT_EQ(Tool({"xdotool", "mousemove", "--window", id, "100", "100"}).exitCode, 0);
  ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", id}).exitCode, 0);
  ASSERT_EQ(Tool({"xdotool", "key", "shift", "ctrl", "alt", "F11"}).exitCode, 0);
  ASSERT_TRUE(child.RunsUntil([&] { return testing::PointerHidden(xvfb_.Display()) == true; }))
      << "the keys were not taken: " << child.Wait(1).err;
  EXPECT_TRUE(KeepsDrawing(child)) << "the run ended on the keys: " << child.Wait(1).err;

  ASSERT_EQ(Tool({"xdotool", "key", "a"}).exitCode, 0);
  const ProcessResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("Generating map...\n", 0), 0u) << result.err;
  const int frames = StatsFrames(result.err);
  EXPECT_GT(frames, 0) << result.err;
  EXPECT_LT(frames, kFrameCount / 2) << result.err;
  EXPECT_FALSE(testing::FindWindow(xvfb_.Display(), "cloudplane"));
}

// The remastered picture that a window at (left, top), `width` x `height`
// on the X screen shows: how many colours the 4:3 picture's band has, and
// the first point outside it (but for the row the band's edge falls in)
// that is not black, if any.
struct RemasteredBand {
  std::size_t colours = 0;
  std::optional<std::pair<int, int>> notBlack;
};

RemasteredBand RemasteredBandIn(const RgbImage& image, int left, int top, int width, int height) {
  const PictureRect picture = FitPicture(width, height);
  const int bandLeft = left + picture.x;
  const int bandRight = bandLeft + picture.width;
  const int bandTop = top + picture.y;
  const int edge = bandTop + picture.height * kPresentedRows / kScreenHeight;
  std::set<std::uint32_t> band;
  RemasteredBand found;
  for (int y = top; y < top + height && !found.notBlack; ++y) {
    for (int x = left; x < left + width && !found.notBlack; ++x) {
      const bool across = x >= bandLeft && x < bandRight;
      if (across && y >= bandTop && y < edge) {
        band.insert(image.At(x, y));
      } else if ((!across || y != edge) && image.At(x, y) != 0) {
        found.notBlack = std::pair{x, y};
      }
    }
  }
  found.colours = band.size();
  return found;
}

// Whether the band has the remastered view's many colours, black around.
bool IsRemastered(const RemasteredBand& band) { return !band.notBlack && band.colours > 400; }

// What a screenshot that should show the remastered picture shows instead.
std::string Unlike(const RemasteredBand& band) {
  std::string what = std::to_string(band.colours) + " colours in the band";
  if (band.notBlack)
    what += ", not black at " + std::to_string(band.notBlack->first) + "," + std::to_string(band.notBlack->second);
  return what;
}

// The sampled screen's plane pixels that are not in the program's palette.
int OutsidePalette(const std::vector<std::uint32_t>& screen, const std::set<std::uint32_t>& palette) {
  int outside = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (InPlane(x, y)) outside += palette.contains(screen[static_cast<std::size_t>(y * kScreenWidth + x)]) ? 0 : 1;
    }
  }
  return outside;
}

// A filled remastered picture: no black anywhere in the window's area, and
// many colours.
std::size_t FilledColours(const RgbImage& image, int left, int top, int width, int height) {
  std::set<std::uint32_t> colours;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      EXPECT_NE(image.At(x, y), 0u) << "the plane at " << x << "," << y;
      if (image.At(x, y) == 0) return colours.size();
      colours.insert(image.At(x, y));
    }
  }
  return colours.size();
}

// The remastered view as the user sees it in a wide window: a band of many
// colours across the 4:3 picture (the plane's colours lie along the
// palette's one ramp, so the band has some 600, against the exact view's
// 126), black bars at its sides and black below the band. F12 writes that
// picture at the window's size. F2 switches to the exact screen and back,
// with or without a modifier, and never ends the run; another key does.
TEST_F(WindowTest, RemasteredViewAndItsToggleKey) {
  testing::TempDir shots;
  ChildProcess child;
  Start(child, {"--view", "remaster", "--stats", "--screenshot-dir", shots.path()});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  const std::string id = std::to_string(window->id);
  ASSERT_EQ(Tool({"xdotool", "windowmove", "--sync", id, "0", "0"}).exitCode, 0);
  ASSERT_EQ(Tool({"xdotool", "windowsize", "--sync", id, "1200", "720"}).exitCode, 0);
  const auto moved = testing::FindWindow(xvfb_.Display(), "cloudplane");
  ASSERT_TRUE(moved);
  ASSERT_EQ(moved->width, 1200);
  ASSERT_EQ(moved->height, 720);
  // The 4:3 picture is 960x720 at 120 across.
  const int left = moved->x + 120;
  const int top = moved->y;
  constexpr int kPictureWidth = 960;
  constexpr int kPictureHeight = 720;

  const std::vector<std::uint32_t> colours = ProgramColours();
  const std::set<std::uint32_t> palette(colours.begin(), colours.end());
  const auto band = [&](const RgbImage& image) {
    return RemasteredBandIn(image, moved->x, moved->y, moved->width, moved->height);
  };
  const auto exactScreen = [&](const RgbImage& image) {
    return SampleScreen(image, left, top, kPictureWidth, kPictureHeight);
  };
  const auto remasteredShown = [&](const std::string& name) {
    return ScreenshotWhen(child, name, [&](const RgbImage& image) { return IsRemastered(band(image)); });
  };
  const auto exactShown = [&](const std::string& name) {
    return ScreenshotWhen(child, name,
                          [&](const RgbImage& image) { return OutsidePalette(exactScreen(image), palette) == 0; });
  };
  // Just left of the band: black at the new size, the plane at the old.
  const std::pair besideBand{left + kPictureWidth / 10 - 1, top + 10};
  const auto remastered = ScreenshotWithPlane(child, "remastered", left + kPictureWidth / 2, top + 10, besideBand);
  ASSERT_TRUE(remastered);
  EXPECT_TRUE(IsRemastered(band(*remastered))) << Unlike(band(*remastered));

  ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", id}).exitCode, 0);
  ASSERT_EQ(Tool({"xdotool", "key", "F12"}).exitCode, 0);
  const auto line = child.WaitForErrLine("cloudplane: remastered picture at T ");
  ASSERT_TRUE(line) << child.Wait(1).err;
  const std::vector<std::string> written = shots.Names();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(written[0].starts_with("cloudplane-") && written[0].ends_with(".png")) << written[0];
  EXPECT_TRUE(line->ends_with(" written to " + shots / written[0])) << *line;
  const auto shot = testing::ReadRgbPng(shots / written[0]);
  ASSERT_TRUE(shot) << "F12 writes an RGB PNG in the remastered view";
  EXPECT_EQ(shot->width, 1200);
  EXPECT_EQ(shot->height, 720);

  // F2 switches to the exact screen and back, with a modifier or without.
  ASSERT_EQ(Tool({"xdotool", "key", "F2"}).exitCode, 0);
  const auto exact = exactShown("exact-after-f2");
  ASSERT_TRUE(exact) << "F2 shows the exact screen";
  EXPECT_TRUE(MatchingFrame(exactScreen(*exact))) << "the plane area shows no frame of the program";

  ASSERT_EQ(Tool({"xdotool", "key", "shift+F2"}).exitCode, 0);
  EXPECT_TRUE(remasteredShown("remastered-again")) << "shift+F2 shows the remastered view again";
  ASSERT_EQ(Tool({"xdotool", "key", "ctrl+F2"}).exitCode, 0);
  EXPECT_TRUE(exactShown("exact-after-ctrl-f2")) << "ctrl+F2 shows the exact screen";
  ASSERT_EQ(Tool({"xdotool", "key", "alt+F2"}).exitCode, 0);
  EXPECT_TRUE(remasteredShown("remastered-after-alt-f2")) << "alt+F2 shows the remastered view";
  EXPECT_TRUE(KeepsDrawing(child)) << "F2 reached the program: " << child.Wait(1).err;

  ASSERT_EQ(Tool({"xdotool", "key", "a"}).exitCode, 0);
  const ProcessResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const int frames = StatsFrames(result.err);
  EXPECT_GT(frames, 0) << result.err;
  EXPECT_LT(frames, kFrameCount / 2) << result.err;
  int pictures = 0;
  EXPECT_NE(result.err.find("cloudplane: remastered picture at T "), std::string::npos) << result.err;
  const auto shown = result.err.find(" remastered pictures shown, rendered in ");
  ASSERT_NE(shown, std::string::npos) << result.err;
  pictures = std::stoi(result.err.substr(result.err.rfind('\n', shown) + 1));
  EXPECT_GT(pictures, 10) << result.err;
}

// The close button: a frame is finished, the run ends with exit code 0.
TEST_F(WindowTest, ClosingTheWindowEndsTheRun) {
  ChildProcess child;
  Start(child, {"--stats"});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  ASSERT_TRUE(
      ScreenshotWithPlane(child, "before-close", window->x + window->width / 2, window->y + window->height / 10))
      << child.Wait(1).err;
  ASSERT_TRUE(testing::RequestClose(xvfb_.Display(), window->id));
  const ProcessResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const int frames = StatsFrames(result.err);
  EXPECT_GT(frames, 0) << result.err;
  EXPECT_LT(frames, kFrameCount / 2) << result.err;
}

// A stop signal ends a recording run after the current frame; the partial
// recording is removed.
TEST_F(WindowTest, StopSignalsEndTheRunWithTheirExitCodes) {
  struct Case {
    int signal;
    int exitCode;
    const char* recording;
  };
  const Case kCases[] = {{SIGINT, 130, "run.gif"}, {SIGTERM, 143, "run.rgb"}, {SIGHUP, 129, "run.gif"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.signal);
    testing::TempDir dir;
    ChildProcess child;
    Start(child, {"--stats", "--record", dir / c.recording});
    ASSERT_TRUE(WaitForWindow(child)) << child.Wait(1).err;
    child.Signal(c.signal);
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_FALSE(result.signalled);
    EXPECT_LT(StatsFrames(result.err), kFrameCount / 2) << result.err;
    EXPECT_TRUE(dir.Names().empty());
  }
}

// --fps max, --screenshot and --stats in the window, in either view: the
// unpaced run shows every frame and writes the same screenshot as the
// headless host (in the remastered view, rendered at the moment T).
TEST_F(WindowTest, HostOptionsWorkInTheWindow) {
  struct Case {
    std::vector<std::string> view;
    std::string shot;
  };
  const Case kCases[] = {
      {{}, "0"},
      {{"--view", "remaster", "--widescreen", "--size", "800x450"}, "250.25"},
  };
  const auto read = [](const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (file == nullptr) return bytes;
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shot);
    testing::TempDir dir;
    const std::string windowShot = dir / "window.png";
    const std::string headlessShot = dir / "headless.png";
    std::vector<std::string> args{"--fps", "max", "--stats", "--screenshot", c.shot + ":" + windowShot};
    args.insert(args.end(), c.view.begin(), c.view.end());
    ChildProcess child;
    Start(child, args);
    const ProcessResult result = child.Wait(kRunTimeout);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(StatsFrames(result.err), kFrameCount) << result.err;

    std::vector<std::string> headless{CloudplaneBinary(), "--headless", "--screenshot", c.shot + ":" + headlessShot};
    headless.insert(headless.end(), c.view.begin(), c.view.end());
    const ProcessResult run = testing::RunProcess(headless);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = read(windowShot);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, read(headlessShot));
  }
}

// Too little memory for the first or the second block: the run-time error
// report and 203, no frame shown, no statistics and no recording left.
TEST_F(WindowTest, FreeMemoryWorksInTheWindow) {
  for (const char* freeMemory : {"0", "65536"}) {
    SCOPED_TRACE(freeMemory);
    testing::TempDir dir;
    ChildProcess child;
    Start(child, {"--free-memory", freeMemory, "--record", dir / "run.gif"});
    const ProcessResult result = child.Wait(kRunTimeout);
    EXPECT_EQ(result.exitCode, kRuntimeErrorExit);
    EXPECT_TRUE(testing::IsRuntimeErrorReport(result.out)) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(dir.Names().empty());
  }
  // --stats has nothing to say either.
  ChildProcess child;
  Start(child, {"--free-memory", "0", "--stats"});
  const ProcessResult result = child.Wait(kRunTimeout);
  EXPECT_EQ(result.exitCode, kRuntimeErrorExit);
  EXPECT_EQ(result.err, "");
}

// The window opens at the largest scale up to the one asked for that fits
// the screen, centred (with no window manager, there is no frame around
// it); a --scale that had to shrink says so in one line. Its icon is the
// map's.
TEST(WindowPlaceTest, FitsSmallAndLargeScreens) {
  struct Case {
    const char* name;
    int screenWidth;
    int screenHeight;
    std::vector<std::string> args;
    XWindowInfo window;  // id unused
    std::string err;     // before "Generating map..."
  };
  const Case kCases[] = {
      {"small screen", 800, 600, {}, {0, 80, 60, 640, 480}, ""},
      {"small screen, --scale 3",
       800,
       600,
       {"--scale", "3"},
       {0, 80, 60, 640, 480},
       "cloudplane: --scale 3 (960x720) does not fit the screen; the window opens at --scale 2 (640x480)\n"},
      {"large screen", 2560, 1600, {}, {0, 800, 440, 960, 720}, ""},
      {"large screen, --scale 5", 2560, 1600, {"--scale", "5"}, {0, 480, 200, 1600, 1200}, ""},
  };
  const std::vector<std::uint32_t> icon = WindowIcon(kMapSeed);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.Start(error, c.screenWidth, c.screenHeight)) << error;
    // Each case as the first run: no scale remembered from the one before.
    std::vector<std::string> argv{CloudplaneBinary(), "--no-settings"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ChildProcess child;
    ASSERT_TRUE(child.Start(argv, {"DISPLAY=" + xvfb.Display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}));
    std::optional<XWindowInfo> window;
    ASSERT_TRUE(child.RunsUntil([&] {
      return (window = testing::FindWindow(xvfb.Display(), "cloudplane")).has_value();
    })) << child.Wait(1).err;
    EXPECT_EQ(window->x, c.window.x);
    EXPECT_EQ(window->y, c.window.y);
    EXPECT_EQ(window->width, c.window.width);
    EXPECT_EQ(window->height, c.window.height);
    const auto shown = testing::WindowIcon(xvfb.Display(), window->id);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, kWindowIconSide);
    EXPECT_EQ(shown->height, kWindowIconSide);
    EXPECT_EQ(shown->pixels, icon);
    ASSERT_TRUE(testing::RequestClose(xvfb.Display(), window->id));
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, c.err + "Generating map...\n");
  }
}

// The pointer is hidden while the window is fullscreen, and back in a
// window.
TEST_F(WindowTest, PointerHiddenOnlyInFullscreen) {
  ChildProcess child;
  Start(child, {"--fullscreen"});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  const std::string id = std::to_string(window->id);
  const auto pointerHidden = [&](bool hidden) {
    return child.RunsUntil([&] { return testing::PointerHidden(xvfb_.Display()) == hidden; });
  };
  ASSERT_EQ(Tool({"xdotool", "mousemove", "--window", id, "100", "100"}).exitCode, 0);
  EXPECT_TRUE(pointerHidden(true)) << "fullscreen";
  ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", id}).exitCode, 0);
  ASSERT_EQ(Tool({"xdotool", "key", "F11"}).exitCode, 0);
  ASSERT_EQ(Tool({"xdotool", "mousemove", "--window", id, "120", "120"}).exitCode, 0);
  EXPECT_TRUE(pointerHidden(false)) << "in a window";
  ASSERT_EQ(Tool({"xdotool", "key", "F11"}).exitCode, 0);
  EXPECT_TRUE(pointerHidden(true)) << "fullscreen again";
  ASSERT_TRUE(testing::RequestClose(xvfb_.Display(), window->id));
  EXPECT_EQ(child.Wait().exitCode, 0);
}

// Pause holds the flight on one frame; F12 writes that frame, as
// --screenshot would, into --screenshot-dir with one line; the next key
// resumes the flight without reaching the program, and a key after it ends
// the run.
TEST_F(WindowTest, PauseHoldsTheFlightAndF12WritesTheFrame) {
  testing::TempDir dir;
  ChildProcess child;
  Start(child, {"--stats", "--screenshot-dir", dir.path()});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  const std::string id = std::to_string(window->id);
  ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", id}).exitCode, 0);
  ASSERT_TRUE(
      ScreenshotWithPlane(child, "before-pause", window->x + window->width / 2, window->y + window->height / 10));
  ASSERT_EQ(Tool({"xdotool", "key", "Pause", "F12"}).exitCode, 0);

  // The frame F12 wrote, and the window showing it.
  const std::string framePrefix = "cloudplane: frame ";
  const auto first = child.WaitForErrLine(framePrefix);
  ASSERT_TRUE(first) << child.Wait(1).err;
  const std::int32_t held = std::stoi(first->substr(framePrefix.size()));
  // Named by the frame's place in the flight, sortable.
  char name[64];
  std::snprintf(name, sizeof name, "cloudplane-frame-%04d.png", held - kFirstFrame + 1);
  EXPECT_EQ(*first, framePrefix + std::to_string(held) + " written to " + dir / name);
  const auto paused = WaitForFrame(child, *window, [&](std::int32_t frame) { return frame == held; });
  ASSERT_TRUE(paused) << "the window does not show the frame F12 wrote";
  const auto shown = Screenshot("paused");
  ASSERT_TRUE(shown);
  const auto screen = SampleScreen(*shown, window->x, window->y, window->width, window->height);
  EXPECT_EQ(MatchingFrame(screen), held);

  // Held: F12 again writes the same frame, and the window shows it still.
  ASSERT_EQ(Tool({"xdotool", "key", "F12"}).exitCode, 0);
  const auto again = child.WaitForErrLine(framePrefix, 2);
  ASSERT_TRUE(again) << child.Wait(1).err;
  EXPECT_EQ(*again, *first) << "the flight went on while paused";
  const auto still = Screenshot("still-paused");
  ASSERT_TRUE(still);
  EXPECT_EQ(SampleScreen(*still, window->x, window->y, window->width, window->height), screen);

  // Written once its temporary has made way for it, as --screenshot writes it.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
  const ProcessResult headless = testing::RunProcess(
      {CloudplaneBinary(), "--headless", "--screenshot", std::to_string(held) + ":" + dir / "headless.png"});
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  EXPECT_EQ(testing::ReadFile(dir / name), testing::ReadFile(dir / "headless.png"));

  // The key that ends the pause is the window's: the flight goes on.
  ASSERT_EQ(Tool({"xdotool", "key", "a"}).exitCode, 0);
  EXPECT_TRUE(KeepsDrawing(child)) << "the flight did not go on: " << child.Wait(1).err;

  ASSERT_EQ(Tool({"xdotool", "key", "b"}).exitCode, 0);
  const ProcessResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("\ncloudplane: frame " + std::to_string(held) + " written to " + dir / name + "\n"),
            std::string::npos)
      << result.err;
  EXPECT_LT(StatsFrames(result.err), kFrameCount) << result.err;
}

// A --screenshot-dir that can't take F12's files is told before any window.
TEST(WindowScreenshotDirTest, ThatCannotBeWrittenIsOneLineAndExit1) {
  testing::TempDir dir;
  std::fclose(std::fopen((dir / "file").c_str(), "w"));
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case kCases[] = {
      {dir / "missing", std::strerror(ENOENT)},
      {dir / "file", std::strerror(ENOTDIR)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    ChildProcess child;
    ASSERT_TRUE(child.Start({CloudplaneBinary(), "--screenshot-dir", c.path}, {"DISPLAY"}));
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "cloudplane: cannot write " + c.path + ": " + c.reason + "\n");
  }
}

// --loop in the window: after frame 1551 the flight starts again from
// -1499, the window stays up, and a key ends it. The screenshot of frame
// 1551 appears as the first pass ends.
TEST_F(WindowTest, LoopRunsUntilAKey) {
  testing::TempDir dir;
  ChildProcess child;
  Start(child, {"--loop", "--fps", "max", "--stats", "--screenshot", "1551:" + dir / "last.png"});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  ASSERT_TRUE(child.RunsUntil([&] { return dir.Names() == std::vector<std::string>{"last.png"}; }))
      << child.Wait(1).err;
  // The next pass under way: a frame of its first half shown.
  EXPECT_TRUE(WaitForFrame(child, *window, [](std::int32_t frame) { return frame < 0; })) << child.Wait(1).err;
  EXPECT_TRUE(testing::FindWindow(xvfb_.Display(), "cloudplane")) << "the window stays between passes";
  ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", std::to_string(window->id)}).exitCode, 0);
  ASSERT_EQ(Tool({"xdotool", "key", "a"}).exitCode, 0);
  const ProcessResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  int pass = 0;
  int frame = 0;
  const auto at = result.err.find("; pass ");
  ASSERT_NE(at, std::string::npos) << result.err;
  ASSERT_EQ(std::sscanf(result.err.c_str() + at, "; pass %d ended after frame %d", &pass, &frame), 2);
  EXPECT_GE(pass, 2) << result.err;
  EXPECT_EQ(result.err.rfind("Generating map...", 0), 0u) << "the console line once, not once a pass";
  EXPECT_EQ(result.err.find("Generating map...", 1), std::string::npos) << result.err;
}

// --loop in the remastered view: its pictures start again with the flight.
// F12 in a later pass names the picture shown after its moment, which is
// early in the flight again, not the first pass's 1551 nor beyond.
TEST_F(WindowTest, RemasteredViewLoopsWithTheFlight) {
  testing::TempDir dir;
  ChildProcess child;
  Start(child, {"--loop", "--view", "remaster", "--fps", "1000", "--screenshot-dir", dir.path(), "--screenshot",
                "1551:" + dir / "last.png"});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  ASSERT_TRUE(child.RunsUntil([&] { return dir.Names() == std::vector<std::string>{"last.png"}; }))
      << child.Wait(1).err;
  ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", std::to_string(window->id)}).exitCode, 0);
  // F12, once the first pass has ended, until a picture is named whose
  // moment lies in the first half of the flight (only the end of the first
  // pass may still be shown at first; a clock that ran on, or stayed at
  // 1551, never names one).
  const std::string prefix = "cloudplane: remastered picture at T ";
  int pressed = 0;
  double moment = kLastFrame;
  std::string line;
  ASSERT_TRUE(child.RunsUntil([&] {
    if (Tool({"xdotool", "key", "F12"}).exitCode != 0) return false;
    const auto written = child.WaitForErrLine(prefix, ++pressed);
    if (!written || std::sscanf(written->c_str() + prefix.size(), "%lf", &moment) != 1) return false;
    line = *written;
    return moment < 0;
  })) << "the last picture named: "
      << line << "\n"
      << child.Wait(1).err;
  char name[64];
  std::snprintf(name, sizeof name, "cloudplane-remastered-%07.2f.png", moment - kFirstFrame + 1);
  EXPECT_TRUE(line.ends_with(" written to " + dir / name)) << line;
  EXPECT_GE(testing::FileSize(dir / name), 0) << "no " << name;
  ASSERT_EQ(Tool({"xdotool", "key", "a"}).exitCode, 0);
  const ProcessResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

// The picture that a window at (left, top), `width` x `height` on the X
// screen shows: the 4:3 screen fitted into it and centred, black bars
// around, the plane in the program's colours showing one of its frames.
void ExpectPictureIn(const RgbImage& image, int left, int top, int width, int height) {
  const PictureRect picture = FitPicture(width, height);
  for (int y = top; y < top + height; y += 5) {
    for (int x = left; x < left + width; x += 5) {
      const bool inside = x >= left + picture.x && x < left + picture.x + picture.width && y >= top + picture.y &&
                          y < top + picture.y + picture.height;
      if (!inside) {
        ASSERT_EQ(image.At(x, y), 0u) << "bar at " << x << "," << y;
      }
    }
  }
  const std::vector<std::uint32_t> screen =
      SampleScreen(image, left + picture.x, top + picture.y, picture.width, picture.height);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!InPlane(x, y)) {
        ASSERT_EQ(screen[static_cast<std::size_t>(y * kScreenWidth + x)], 0u) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(MatchingFrame(screen)) << "the plane area shows no frame of the program";
}

// A window's id as X screensavers are given it, and arguments with WINDOW
// replaced by it.
std::string WindowId(unsigned long window) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  return id;
}

std::vector<std::string> NamingWindow(std::vector<std::string> args, const std::string& id) {
  std::replace(args.begin(), args.end(), std::string("WINDOW"), id);
  return args;
}

// A screensaver run draws into the window its caller made and owns, named in
// each of the ways X screensavers are started: the plane fills that window at
// 4:3, in either view, or (by default) the remastered plane fills it whole;
// it follows a resize, and SIGTERM ends the run with 0 and
// nothing on stderr (no X error), also when the caller has destroyed the
// window first; a window destroyed and no signal ends the run the same way
// once the run has seen it go.
TEST_F(WindowTest, ScreensaverDrawsIntoTheWindowItIsGiven) {
  enum class Then : std::uint8_t { kResize, kDestroyAndSignal, kDestroy };
  struct Case {
    const char* name;
    std::vector<std::string> args;  // WINDOW: the window's id
    bool variable;                  // the id in XSCREENSAVER_WINDOW
    Then then;
    bool remaster = false;
    bool filled = false;
  };
  const Case kCases[] = {
      {"--window-id, resized", {"--window-id", "WINDOW", "--view", "classic"}, false, Then::kResize},
      {"-window-id, destroyed", {"-window-id", "WINDOW", "--view", "classic"}, false, Then::kDestroyAndSignal},
      {"-root", {"-root", "--fps", "500", "--view", "classic"}, true, Then::kResize},
      {"--root, destroyed, no signal", {"--root", "--view", "classic"}, true, Then::kDestroy},
      {"--root, remastered, resized", {"--root", "--view", "remaster"}, true, Then::kResize, true},
      {"--root, by default filled and endless", {"--root"}, true, Then::kDestroyAndSignal, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::ClientWindow client;
    // Whole multiples of 320x240, where the window's filtering leaves each
    // screen pixel's centre its own colour.
    ASSERT_TRUE(client.Create(xvfb_.Display(), 100, 50, 640, 480));
    const std::string id = WindowId(client.Id());
    std::vector<std::string> args = NamingWindow(c.args, id);
    args.insert(args.begin(), CloudplaneBinary());
    ChildProcess child;
    ASSERT_TRUE(child.Start(args, {"DISPLAY=" + xvfb_.Display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                   c.variable ? std::string("XSCREENSAVER_WINDOW=") + id : "XSCREENSAVER_WINDOW"}));

    // The exact screen, or the remastered band of many colours, once the
    // picture at `width` is drawn: the plane at its middle and, just left of
    // its band, black (the plane there while the picture before shows).
    const auto shown = [&](const std::string& name, int width) {
      const int left = 100 + (width - 640) / 2;
      return ScreenshotWhen(child, name, [&](const RgbImage& image) {
        // Filled: the plane down to the window's bottom right corner.
        if (c.filled) return image.At(100 + width - 3, 50 + 480 - 3) != 0;
        if (c.remaster) return IsRemastered(RemasteredBandIn(image, 100, 50, width, 480));
        return image.At(left + 320, 60) != 0 && (width == 640 || image.At(left + 640 / 10 - 1, 60) == 0);
      });
    };
    const auto expectPicture = [&c](const RgbImage& image, int width) {
      if (c.filled) {
        EXPECT_GT(FilledColours(image, 100, 50, width, 480), 400u);
      } else if (c.remaster) {
        const RemasteredBand band = RemasteredBandIn(image, 100, 50, width, 480);
        EXPECT_TRUE(IsRemastered(band)) << Unlike(band);
      } else {
        ExpectPictureIn(image, 100, 50, width, 480);
      }
    };
    const auto image = shown(c.name, 640);
    ASSERT_TRUE(image) << child.Wait(1).err;
    expectPicture(*image, 640);
    if (c.then == Then::kResize) {
      // Wider: the picture stands pillarboxed in the middle.
      client.Resize(960, 480);
      const auto wide = shown(std::string(c.name) + "-wide", 960);
      ASSERT_TRUE(wide) << child.Wait(1).err;
      expectPicture(*wide, 960);
    } else {
      client.Destroy();
    }
    if (c.then == Then::kDestroy) {
      EXPECT_TRUE(testing::Eventually([&] { return !child.Running(); })) << "the run never saw its window go";
    }
    child.Signal(SIGTERM);
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(result.signalled);
    EXPECT_EQ(result.err, "");
  }
}

// On this bare X server (no window manager answers a fullscreen request)
// --fullscreen covers the whole screen all the same, in either view: the
// window is moved and sized over it and the picture drawn for it (the
// remastered one filled, without a black pixel); F11 gives the window its
// own size and place back, and again the whole screen.
TEST_F(WindowTest, FullscreenCoversTheScreenWithoutAWindowManager) {
  for (const bool remaster : {false, true}) {
    SCOPED_TRACE(remaster ? "remastered, filled" : "exact");
    ChildProcess child;
    Start(child, remaster ? std::vector<std::string>{"--fullscreen", "--view", "remaster", "--fill"}
                          : std::vector<std::string>{"--fullscreen"});
    const auto WaitForSize = [this](int width, int height) {
      std::optional<XWindowInfo> window;
      testing::Eventually([&] {
        window = testing::FindWindow(xvfb_.Display(), "cloudplane");
        return window && window->width == width && window->height == height;
      });
      return window;
    };
    auto window = WaitForSize(testing::kXvfbWidth, testing::kXvfbHeight);
    ASSERT_TRUE(window) << child.Wait(1).err;
    ASSERT_EQ(window->width, testing::kXvfbWidth);
    EXPECT_EQ(window->x, 0);
    EXPECT_EQ(window->y, 0);
    // The plane at the screen's bottom right corner, which only a picture
    // drawn for the whole screen reaches (filled), or at the top of the
    // letterboxed 4:3 picture's middle with its bar above black (exact).
    const PictureRect fit = FitPicture(testing::kXvfbWidth, testing::kXvfbHeight);
    const auto image =
        remaster ? ScreenshotWithPlane(child, "bare-filled", testing::kXvfbWidth - 3, testing::kXvfbHeight - 3)
                 : ScreenshotWithPlane(child, "bare-exact", testing::kXvfbWidth / 2, fit.y + 20,
                                       std::pair{testing::kXvfbWidth / 8, fit.y / 2});
    ASSERT_TRUE(image) << child.Wait(1).err;
    if (remaster) {
      EXPECT_GT(FilledColours(*image, 0, 0, testing::kXvfbWidth, testing::kXvfbHeight), 400u);
    } else {
      ExpectPictureIn(*image, 0, 0, testing::kXvfbWidth, testing::kXvfbHeight);
    }
    const std::string id = std::to_string(window->id);
    ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", id}).exitCode, 0);
    ASSERT_EQ(Tool({"xdotool", "key", "F11"}).exitCode, 0);
    window = WaitForSize(960, 720);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width, 960) << "the window's own size back";
    ASSERT_EQ(Tool({"xdotool", "key", "F11"}).exitCode, 0);
    window = WaitForSize(testing::kXvfbWidth, testing::kXvfbHeight);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->height, testing::kXvfbHeight) << "and the whole screen again";
    ASSERT_TRUE(testing::RequestClose(xvfb_.Display(), window->id));
    EXPECT_EQ(child.Wait().exitCode, 0);
  }
}

// --root with no XSCREENSAVER_WINDOW draws on the root window itself; a
// window that isn't there or a variable that names none is one line and 1,
// a bad --window-id is a bad option.
TEST_F(WindowTest, ScreensaverTargets) {
  ChildProcess root;
  ASSERT_TRUE(root.Start({CloudplaneBinary(), "--root", "--view", "classic"},
                         {"DISPLAY=" + xvfb_.Display(), "XSCREENSAVER_WINDOW"}));
  const auto image = ScreenshotWithPlane(root, "root", testing::kXvfbWidth / 2, 80);
  ASSERT_TRUE(image) << root.Wait(1).err;
  ExpectPictureIn(*image, 0, 0, testing::kXvfbWidth, testing::kXvfbHeight);
  root.Signal(SIGTERM);
  const ProcessResult ended = root.Wait();
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_EQ(ended.err, "");

  struct Case {
    std::vector<std::string> args;
    const char* variable;
    int exitCode;
    const char* line;
  };
  const Case kCases[] = {
      {{"--window-id", "0x7ffffff0"},
       nullptr,
       1,
       "cloudplane: cannot draw into window 0x7ffffff0: there is no such window\n"},
      {{"-root"}, "blue", 1, "cloudplane: XSCREENSAVER_WINDOW takes a window id, decimal or 0x hex, not 'blue'\n"},
      {{"-window-id", "12ab"},
       nullptr,
       2,
       "cloudplane: --window-id takes a window id, decimal or 0x hex, not '12ab' (try --help)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), CloudplaneBinary());
    ChildProcess child;
    ASSERT_TRUE(child.Start(
        args, {"DISPLAY=" + xvfb_.Display(),
               c.variable != nullptr ? std::string("XSCREENSAVER_WINDOW=") + c.variable : "XSCREENSAVER_WINDOW"}));
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.line);
  }
}

// With no X server to talk to, one line and exit code 1.

// Opening a FIFO target waits for its reader on the emulation thread; a
// stop signal, whichever thread it lands on, ends the wait at once.
TEST_F(WindowTest, StopSignalWhileWaitingForAFifoReader) {
  testing::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "video.rgb").c_str(), 0600), 0);
  ChildProcess child;
  Start(child, {"--record", dir / "video.rgb"});
  ASSERT_TRUE(WaitForWindowOpened(child)) << child.Wait(1).err;
  // The wait: the emulation thread asleep in poll between tries to open it
  // (the window's own thread, the first, waits for its events in poll too).
  ASSERT_TRUE(child.RunsUntil([&] {
    const std::vector<pid_t> inPoll = child.ThreadsInPoll();
    return std::any_of(inPoll.begin(), inPoll.end(), [&](pid_t thread) { return thread != child.Pid(); });
  })) << child.Wait(1).err;
  child.Signal(SIGINT);
  const ProcessResult result = child.Wait();
  EXPECT_FALSE(result.timedOut) << "still waiting for a reader";
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"video.rgb"});
}

// The X server goes away mid-run: one line, exit code 1, no partial file,
// rather than the window system's library ending the process its own way.
TEST_F(WindowTest, LostDisplayIsOneLineAndLeavesNothing) {
  testing::TempDir dir;
  ChildProcess child;
  Start(child, {"--record", dir / "run.gif", "--screenshot", "1000:" + (dir / "later.png")});
  ASSERT_TRUE(WaitForWindow(child)) << child.Wait(1).err;
  ASSERT_EQ(testing::FilesOpenIn(child.Pid(), dir.path()).size(), 2U);
  const std::string display = xvfb_.Display();
  xvfb_.Stop();
  const ProcessResult result = child.Wait();
  EXPECT_FALSE(result.signalled) << result.err;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Generating map...\ncloudplane: lost the connection to display " + display + "\n");
  EXPECT_TRUE(dir.Names().empty());
}

// A window made larger than the renderer can draw to (here no window
// manager stops it) is shrunk back to the screen instead of crashing the
// driver at the next picture.
TEST_F(WindowTest, WindowTooLargeToDrawIsShrunk) {
  ChildProcess child;
  Start(child, {});
  const auto window = WaitForWindow(child);
  ASSERT_TRUE(window) << child.Wait(1).err;
  ASSERT_EQ(Tool({"xdotool", "windowsize", std::to_string(window->id), "32767", "32767"}).exitCode, 0);
  const auto resized = WaitForWindow(child, [](const XWindowInfo& shown) {
    return shown.width <= testing::kXvfbWidth && shown.height <= testing::kXvfbHeight;
  });
  ASSERT_TRUE(resized) << "not shrunk to the screen: " << child.Wait(1).err;
  // A picture drawn at the new size: the plane in its band and, just left
  // of it, black (the plane there in the picture at the old size).
  const PictureRect picture = FitPicture(resized->width, resized->height);
  const int left = resized->x + picture.x;
  const int top = resized->y + picture.y + 10;
  ASSERT_LT(left + picture.width / 2, testing::kXvfbWidth);
  ASSERT_LT(top, testing::kXvfbHeight);
  EXPECT_TRUE(ScreenshotWithPlane(child, "shrunk", left + picture.width / 2, top,
                                  std::pair{left + picture.width / 10 - 1, top}))
      << "no picture at the new size: " << child.Wait(1).err;
  ASSERT_TRUE(child.Running()) << child.Wait(1).err;
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait().exitCode, 143);
}

// How a run that should still be going ended, for a failure's message.
std::string HowItEnded(ChildProcess& child) {
  if (child.Running()) return "the run is still going";
  const ProcessResult result = child.Wait(1);
  const std::string how = result.signalled ? "killed by signal " + std::to_string(result.exitCode - 128)
                                           : "exit status " + std::to_string(result.exitCode);
  return "the run ended, " + how + "; stderr: " + result.err;
}

// Resized to the largest size X allows, over and over, by another client
// (no window manager stands in the way): the run lives, in either view. Its
// own window is shrunk back to the screen each time; another client's
// window stays undrawn while too large, and is drawn again once it is not;
// either way the flight goes on being drawn.
TEST_F(WindowTest, ResizedToTheLimitOverAndOverTheRunLives) {
  constexpr int kLimit = 32767;  // X's largest window side
  struct Case {
    const char* name;
    std::vector<std::string> args;  // WINDOW: the client window's id
    bool foreign;
  };
  const Case kCases[] = {
      {"own window", {}, false},
      {"own window, remastered", {"--view", "remaster"}, false},
      {"another client's window", {"--window-id", "WINDOW"}, true},
      {"another client's window, remastered", {"--window-id", "WINDOW", "--view", "remaster"}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::ClientWindow client;
    ASSERT_TRUE(client.Create(xvfb_.Display(), 100, 50, 640, 480));
    ChildProcess child;
    Start(child, NamingWindow(c.args, WindowId(client.Id())));
    if (c.foreign) {
      ASSERT_TRUE(ScreenshotWithPlane(child, "limit-start", 100 + 320, 60)) << HowItEnded(child);
      // Over and back, faster than the window's pictures come.
      for (int round = 0; round < 2000; ++round) {
        client.Resize(kLimit, kLimit);
        client.Resize(640, 480);
      }
    } else {
      const auto window = WaitForWindow(child);
      ASSERT_TRUE(window) << HowItEnded(child);
      for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(testing::ResizeWindow(xvfb_.Display(), window->id, kLimit, kLimit));
        ASSERT_TRUE(WaitForWindow(child,
                                  [](const XWindowInfo& shown) {
                                    return shown.width <= testing::kXvfbWidth && shown.height <= testing::kXvfbHeight;
                                  }))
            << "round " << round << ", not shrunk to the screen: " << HowItEnded(child);
      }
    }
    EXPECT_TRUE(KeepsDrawing(child)) << "the picture stands still: " << HowItEnded(child);
    child.Signal(SIGTERM);
    const ProcessResult result = child.Wait();
    EXPECT_FALSE(result.signalled) << result.err;
    EXPECT_EQ(result.exitCode, c.foreign ? 0 : 143) << result.err;
  }
}

// As a user of its own with room for N threads: the emulation thread and
// the recording's workers start, or the run ends at once in one line, for
// every N until there is room for them all; never an exception let loose.
TEST_F(WindowTest, ThreadsRefusedByAProcessLimit) {
  if (!testing::CanBecomeOtherUsers()) GTEST_SKIP() << "needs root, to run as a user with no other processes";
  bool refused = false;
  bool ran = false;
  for (int limit = 1; limit <= 40 && !ran; ++limit) {
    SCOPED_TRACE("--nproc=" + std::to_string(limit));
    testing::TempDir dir;
    const uid_t user = testing::FreshUserId(limit);
    ASSERT_EQ(chown(dir.path().c_str(), user, user), 0);
    ChildProcess child;
    ASSERT_TRUE(child.Start(
        testing::Limited({"--nproc=" + std::to_string(limit)},
                         testing::AsFreshUser(user, {"/usr/bin/taskset", "-c", testing::TwoProcessors(),
                                                     CloudplaneBinary(), "--no-settings", "--record",
                                                     dir / "run.gif"})),
        {"DISPLAY=" + xvfb_.Display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0"}));
    // (--no-settings: the fresh user may not read the tests' home.)
    // Running once its window shows the first frame, after every thread and
    // the recording have started; else it has ended by itself.
    ran = child.RunsUntil([&] {
      return !testing::FilesOpenIn(child.Pid(), dir.path()).empty() &&
             testing::FindWindow(xvfb_.Display(), "cloudplane");
    });
    if (ran) child.Signal(SIGTERM);
    const ProcessResult result = child.Wait();
    ASSERT_FALSE(result.timedOut) << "hung";
    ASSERT_FALSE(result.signalled) << "killed by signal " << result.exitCode - 128 << ": " << result.err;
    if (ran) {
      EXPECT_EQ(result.exitCode, 143) << result.err;
    } else {
      refused = true;
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      EXPECT_TRUE(result.err.starts_with("cloudplane: cannot ")) << result.err;
    }
    EXPECT_TRUE(dir.Names().empty());
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(ran) << "never room enough";
}

// With no X server to talk to, one line that says why and exit code 1.
TEST(WindowNoDisplayTest, PrintsOneLineAndExits1) {
  // A display number no X server has: no socket, no lock. Not one that was
  // just given up, which a parallel test's Xvfb could take at once.
  std::string deadDisplay;
  for (int number = 999; number > 900 && deadDisplay.empty(); --number) {
    char socket[64];
    char lock[64];
    char display[16];
    std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%d", number);
    std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", number);
    std::snprintf(display, sizeof display, ":%d", number);
    if (access(socket, F_OK) != 0 && access(lock, F_OK) != 0) deadDisplay = display;
  }
  ASSERT_FALSE(deadDisplay.empty());

  struct Case {
    std::vector<std::string> environment;
    std::string reason;  // what the line names as the cause
  };
  const Case kCases[] = {
      {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "DISPLAY is not set ("},
      {{"DISPLAY=" + deadDisplay, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
       "cannot connect to display " + deadDisplay + ";"},
  };
  const std::string head = "cloudplane: cannot open a window: ";
  const std::string tail = "; try --headless\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.environment[0]);
    ChildProcess child;
    ASSERT_TRUE(child.Start({CloudplaneBinary()}, c.environment));
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 1);
    // One line: the reason between the two fixed parts.
    ASSERT_GT(result.err.size(), head.size() + tail.size()) << result.err;
    EXPECT_EQ(result.err.substr(0, head.size()), head) << result.err;
    EXPECT_EQ(result.err.find(c.reason), head.size()) << result.err;
    EXPECT_EQ(result.err.substr(result.err.size() - tail.size()), tail) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

// A display or window of 8-bit colour can't show the pictures: one line and
// exit code 1, for a window of the program's own and for a screensaver's.
TEST(WindowEightBitDisplayTest, IsRefusedInOneLine) {
  testing::XvfbServer xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.Start(error, 640, 480, 8)) << error;
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  const Case kCases[] = {
      {{"--root"},
       "cloudplane: cannot draw into the root window: its visual is 8-bit PseudoColor; the program draws in 15-bit "
       "colour or more\n"},
      {{"--window-id", "0x7ffffff0"}, "cloudplane: cannot draw into window 0x7ffffff0: there is no such window\n"},
      {{"--scale", "1"},
       "cloudplane: cannot open a window: the display shows colour in a form SDL can't draw; the window needs 15-bit "
       "colour or more; try --headless\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), CloudplaneBinary());
    ChildProcess child;
    ASSERT_TRUE(child.Start(args, {"DISPLAY=" + xvfb.Display(), "XSCREENSAVER_WINDOW", "SDL_VIDEODRIVER"}));
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.line);
  }
}

// The window lives in a module of its own: a run that needs it and can't
// load it says so in the same one line, and a headless run never loads it
// nor the window system's libraries.
TEST(WindowModuleTest, LoadedOnlyForAWindowAndMissedInOneLine) {
  testing::TempDir dir;
  const std::string alone = dir / "cloudplane";
  ASSERT_EQ(std::system(("cp '" + CloudplaneBinary() + "' '" + alone + "'").c_str()), 0);
  ChildProcess child;
  ASSERT_TRUE(child.Start({alone}, {"DISPLAY=:0"}));
  const ProcessResult missing = child.Wait();
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.starts_with("cloudplane: cannot open a window: cannot find cloudplane-window.so"))
      << missing.err;
  EXPECT_TRUE(missing.err.ends_with("; try --headless\n")) << missing.err;
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;

  ChildProcess headless;
  ASSERT_TRUE(headless.Start({CloudplaneBinary(), "--headless"}, {"LD_DEBUG=libs"}));
  const ProcessResult run = headless.Wait();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("Generating map..."), std::string::npos);
  EXPECT_NE(run.err.find("libc.so"), std::string::npos) << "the loader's trace is there";
  EXPECT_EQ(run.err.find("cloudplane-window"), std::string::npos);
  EXPECT_EQ(run.err.find("libSDL2"), std::string::npos);
  EXPECT_EQ(run.err.find("libX11"), std::string::npos);
}

}  // namespace
}  // namespace cloudplane

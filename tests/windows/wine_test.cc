// cloudplane.exe, the Windows build, run under Wine beside this build's
// native cloudplane: the same frames, files, bytes and exit codes.
//
// The executable is CLOUDPLANE_WINDOWS_EXE and wine is CLOUDPLANE_WINE (or
// "wine" on PATH); make test-windows sets them, with WINEPREFIX inside
// build/ and WINEDEBUG=-all. Without CLOUDPLANE_WINDOWS_EXE every test is
// skipped. One Xvfb serves the whole run, so every Wine process of the
// prefix sees the same display; the Wine server is stopped at the end.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "host/capture/raw_recorder.h"
#include "host/process/options.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/error_report.h"
#include "tests/support/eventually.h"
#include "tests/support/process.h"
#include "tests/support/stats_line.h"
#include "tests/support/window_picture.h"
#include "tests/support/x_window.h"
#include "tests/support/xvfb.h"
#include "tests/support/xwd_image.h"

namespace cloudplane {
namespace {

using testing::ChildProcess;
using testing::CloudplaneBinary;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

std::string Setting(const char* name, const char* otherwise = "") {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

std::string WindowsExe() { return Setting("CLOUDPLANE_WINDOWS_EXE"); }

// A command line that runs the Windows build under Wine with `args`, in a
// UTF-8 locale (Wine reads the Unix arguments in the locale's encoding).
std::vector<std::string> OnWine(std::vector<std::string> args) {
  args.insert(args.begin(), {"/usr/bin/env", "LC_ALL=C.UTF-8", Setting("CLOUDPLANE_WINE", "wine"), WindowsExe()});
  return args;
}

// `argv` with standard input from `file`.
std::vector<std::string> WithInputFrom(const std::string& file, std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"/bin/sh", "-c", R"(file=$1; shift; exec "$@" <"$file")", "sh", file});
  return argv;
}

// A file in `dir` that holds one byte.
std::string KeyFile(const TempDir& dir) {
  std::string path = dir / "key";
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::fputc('x', file);
  std::fclose(file);
  return path;
}

// The X server of the whole run.
class WineEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (WindowsExe().empty()) return;
    std::string error;
    if (!xvfb_.Start(error)) {
      std::fprintf(stderr, "wine tests: %s\n", error.c_str());
      return;
    }
    setenv("DISPLAY", xvfb_.Display().c_str(), 1);
    // One Wine session for the whole run: a server that stays, and the
    // programs that Wine starts for the first process of a session (its
    // services, the desktop) started here with no test's pipes open, so a
    // test's output ends when its own process does.
    RunProcess({"/bin/sh", "-c", R"({ "$0" -p && "$1" "$2" --version; } >/dev/null 2>&1)",
                Setting("CLOUDPLANE_WINESERVER", "wineserver"), Setting("CLOUDPLANE_WINE", "wine"), WindowsExe()},
               std::nullopt, 60);
    // The window's settings in the prefix's %APPDATA%: without the keys over
    // the picture at the start, which would cover the black the tests check.
    RunProcess({"/bin/sh", "-c",
                R"(for roaming in "$0"/drive_c/users/*/AppData/Roaming; do
                     [ -d "$roaming" ] && mkdir -p "$roaming/cloudplane" && echo "keys = no" >"$roaming/cloudplane/settings"
                   done)",
                Setting("WINEPREFIX", (std::string(Setting("HOME")) + "/.wine").c_str())},
               std::nullopt, testing::kDeadlineSeconds);
  }
  void TearDown() override {
    if (WindowsExe().empty()) return;
    RunProcess({Setting("CLOUDPLANE_WINESERVER", "wineserver"), "-k"}, std::nullopt, testing::kDeadlineSeconds);
    xvfb_.Stop();
  }

 private:
  testing::XvfbServer xvfb_;
};

[[maybe_unused]] ::testing::Environment* const wineEnvironment =
    ::testing::AddGlobalTestEnvironment(new WineEnvironment);

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (WindowsExe().empty()) GTEST_SKIP() << "CLOUDPLANE_WINDOWS_EXE is not set (make test-windows sets it)";
  }
};

// Standard input as the keyboard: NUL and an empty file hold no key, a
// byte in a redirected file is one (Wine can't tell bytes waiting in a
// Unix pipe, so pipes are not tried here).
TEST_F(WineTest, HeadlessRunShowsEveryFrameUnlessAByteWaits) {
  TempDir dir;
  const std::string empty = dir / "empty";
  std::fclose(std::fopen(empty.c_str(), "w"));
  const std::string key = KeyFile(dir);
  struct Case {
    const char* name;
    std::string input;  // a file for stdin; empty: /dev/null
    int frames;
  };
  const Case kCases[] = {{"NUL", "", kFrameCount}, {"empty file", empty, kFrameCount}, {"a byte in a file", key, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> argv = OnWine({"--headless", "--stats"});
    const ProcessResult result = RunProcess(c.input.empty() ? argv : WithInputFrom(c.input, argv));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(testing::StatsFrames(result.err), c.frames) << result.err;
    EXPECT_TRUE(result.err.starts_with("Generating map...\n")) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

// Screenshots (one under a name outside ASCII, one replacing a file that is
// there, one named with a drive and backslashes), the map and the GIF
// recording: byte for byte the native build's, with no temporary left
// behind.
TEST_F(WineTest, FilesAreTheNativeBuildsToTheByte) {
  const std::vector<std::string> kArgs = {"--headless",
                                          "--screenshot",
                                          "-1499:DIR/first.png",
                                          "--screenshot",
                                          "0:DIR/wolke-\u00e4\u20ac.png",
                                          "--screenshot",
                                          "1551:DIR/last.png",
                                          "--record",
                                          "DIR/run.gif",
                                          "--export-map",
                                          "DIR/map.png"};
  TempDir native;
  TempDir windows;
  std::vector<std::string> nativeArgv{CloudplaneBinary()};
  std::vector<std::string> windowsArgs;
  for (const std::string& arg : kArgs) {
    nativeArgv.push_back(native.Expand(arg));
    windowsArgs.push_back(windows.Expand(arg));
  }
  // One named the Windows way, drive and backslashes (Wine's Z: is /).
  std::string backslashed = "Z:" + windows.path() + "/back.png";
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  nativeArgv.insert(nativeArgv.end(), {"--screenshot", native.Expand("0:DIR/back.png")});
  windowsArgs.insert(windowsArgs.end(), {"--screenshot", "0:" + backslashed});
  std::FILE* old = std::fopen((windows / "last.png").c_str(), "w");
  std::fputs("an older file", old);
  std::fclose(old);

  const ProcessResult nativeRun = RunProcess(nativeArgv);
  ASSERT_EQ(nativeRun.exitCode, 0) << nativeRun.err;
  const ProcessResult windowsRun = RunProcess(OnWine(windowsArgs));
  EXPECT_EQ(windowsRun.exitCode, 0) << windowsRun.err;
  EXPECT_EQ(windowsRun.err, nativeRun.err);
  EXPECT_EQ(windowsRun.out, "");
  const std::vector<std::string> names = native.Names();
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(windows.Names(), names);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string bytes = testing::ReadFile(windows / name);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == testing::ReadFile(native / name)) << "differs from the native build's";
  }
}

// Every legal name, up to the system's 255 characters: the temporary beside
// the target is a short name of its own, not the target's name and more.
TEST_F(WineTest, AnyLegalName) {
  for (const std::size_t length : {5, 247, 248, 255}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name = std::string(length - 4, 'n') + ".png";
    const ProcessResult run = RunProcess(OnWine({"--headless", "--export-map", dir / name}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
  }
}

// WebP recordings, encoded and assembled by the libwebp linked into the
// .exe: byte for byte the native build's of the same run. A picture a
// second or less keeps the whole flight quick to encode: the bare screen,
// the screen presented 4:3 in a wider picture, the remastered view; and the
// one frame of a run ended by a key typed ahead, at the default rate.
TEST_F(WineTest, WebpRecordingsAreTheNativeBuildsToTheByte) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool animated;  // more than one frame
  };
  const Case kCases[] = {
      {"the bare screen", {"--output-fps", "1"}, true},
      {"4:3 with bars", {"--output-fps", "1", "--size", "432x240"}, true},
      {"the remastered view", {"--output-fps", "0.5", "--view", "remaster", "--size", "320x240"}, true},
      {"a key typed ahead", {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string key = c.animated ? "" : KeyFile(dir);
    // The run recording into `file`, with the key on standard input if the case has one.
    const auto run = [&](std::vector<std::string> argv, const std::string& file) {
      argv.insert(argv.end(), {"--headless", "--record", file});
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      return RunProcess(key.empty() ? argv : WithInputFrom(key, argv));
    };
    const ProcessResult nativeRun = run({CloudplaneBinary()}, dir / "native.webp");
    const ProcessResult windowsRun = run(OnWine({}), dir / "windows.webp");
    ASSERT_EQ(nativeRun.exitCode, 0) << nativeRun.err;
    EXPECT_EQ(windowsRun.exitCode, 0) << windowsRun.err;
    EXPECT_EQ(windowsRun.err, nativeRun.err);
    const std::string native = testing::ReadFile(dir / "native.webp");
    ASSERT_TRUE(native.starts_with("RIFF"));
    EXPECT_EQ(native.find("ANMF") != std::string::npos, c.animated);
    const std::string windows = testing::ReadFile(dir / "windows.webp");
    EXPECT_EQ(windows.size(), native.size());
    EXPECT_TRUE(windows == native) << "differs from the native build's";
  }
}

// Standard output is binary: the raw frame of a run ended by a key typed
// ahead is the native one, and the run-time error report keeps its one CR.
TEST_F(WineTest, StandardOutputCarriesBytesAsWritten) {
  TempDir dir;
  const ProcessResult native = RunProcess({CloudplaneBinary(), "--headless", "--record", "-"}, std::string("x"));
  ASSERT_EQ(native.out.size(), kRawFrameBytes);
  const ProcessResult raw = RunProcess(WithInputFrom(KeyFile(dir), OnWine({"--headless", "--record", "-"})));
  EXPECT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_EQ(raw.out.size(), kRawFrameBytes);
  EXPECT_TRUE(raw.out == native.out) << "the raw frame differs from the native build's";

  for (const bool record : {false, true}) {
    SCOPED_TRACE(record ? "with a recording" : "alone");
    std::vector<std::string> args{"--headless", "--free-memory", "65536"};
    if (record) args.insert(args.end(), {"--record", dir / "run.gif"});
    const ProcessResult report = RunProcess(OnWine(args));
    EXPECT_EQ(report.exitCode, kRuntimeErrorExit);
    EXPECT_TRUE(testing::IsRuntimeErrorReport(report.out)) << report.out;
    EXPECT_EQ(report.err, "");
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"key"});
}

// What the user got wrong: one line naming it, and exit 2 for an option, 1
// for a file that can't be written.
TEST_F(WineTest, MistakesAreOneLineAndTheirExitCode) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* mentions;
  };
  const Case kCases[] = {
      {{"--headless", "--bogus"}, 2, "--bogus"},
      {{"--headless", "--free-memory", "abc"}, 2, "abc"},
      {{"--headless", "--screenshot", "1552:a.png"}, 2, "--screenshot 1552:a.png: the flight ends at frame 1551"},
      {{"--headless", "--screenshot", "0:/no/such/folder/a.png"}, 1, "cannot write /no/such/folder/a.png: "},
      // A value that looks like a Windows-style option (/NAME) is a value.
      {{"--screenshot-dir", "/cloudplane-no-such-folder"}, 1, "cannot write /cloudplane-no-such-folder: "},
      // Video files need FFmpeg's libraries, which this build has not.
      {{"--headless", "--record", "flight.mp4"}, 2, kNoVideoFiles},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.back());
    const ProcessResult result = RunProcess(OnWine(c.args));
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("cloudplane: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
  }
}

// Ctrl+C (SIGINT reaches a Wine process as the console's Ctrl+C event)
// ends a recording run after its frame with 130 and no file. A process
// killed outright leaves none either: Windows removes the temporary, which
// is marked to go with its handle until it is committed.
TEST_F(WineTest, InterruptedRunLeavesNoFile) {
  struct Case {
    int signal;
    int exitCode;
    bool signalled;
  };
  const Case kCases[] = {{SIGINT, 130, false}, {SIGKILL, 128 + SIGKILL, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(sigabbrev_np(c.signal));
    TempDir dir;
    TempDir shots;
    ChildProcess child;
    ASSERT_TRUE(child.Start(OnWine({"--headless", "--fps", "70", "--stats", "--record", dir / "run.gif", "--screenshot",
                                    "-1497:" + shots / "third.png"})));
    // The screenshot of the third frame shows that the run is well under
    // way, its recording's temporary open.
    ASSERT_TRUE(child.RunsUntil([&] { return testing::FileSize(shots / "third.png") >= 0; })) << child.Wait(1).err;
    ASSERT_EQ(dir.Names().size(), 1u);
    child.Signal(c.signal);
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.signalled, c.signalled);
    if (!c.signalled) {
      EXPECT_GT(testing::StatsFrames(result.err), 1) << result.err;
      EXPECT_LT(testing::StatsFrames(result.err), kFrameCount / 2) << result.err;
    }
    // The Wine server closes a killed process's handles soon after.
    EXPECT_TRUE(testing::Eventually([&] { return dir.Names().empty(); }));
  }
}

// A key typed on the console ends a paced run after its frame (typed once
// the run is under way: its third frame's screenshot written).
TEST_F(WineTest, KeyOnTheConsoleEndsTheRun) {
  TempDir shots;
  ChildProcess child;
  const int terminal = child.OpenTerminal();
  ASSERT_GE(terminal, 0);
  ASSERT_TRUE(
      child.Start(OnWine({"--headless", "--fps", "70", "--stats", "--screenshot", "-1497:" + shots / "third.png"})));
  ASSERT_TRUE(child.RunsUntil([&] { return testing::FileSize(shots / "third.png") >= 0; })) << child.Wait(1).err;
  ASSERT_EQ(write(terminal, "x", 1), 1);
  const ProcessResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_GT(testing::StatsFrames(result.err), 1) << result.err;
  EXPECT_LT(testing::StatsFrames(result.err), kFrameCount / 2) << result.err;
}

// A headless recording draws its progress line when stderr is a console
// (Wine's console redraws it with its own escape sequences), and none
// into a file (the other tests see stderr hold only its lines).
TEST_F(WineTest, ProgressLineOnAConsole) {
  TempDir dir;
  const std::vector<std::string> argv = OnWine({"--headless", "--record", dir / "run.gif"});
  const testing::TerminalRun run = testing::RunOnTerminal(argv, 0, false);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0);
  const std::string& seen = run.seen;
  const std::string text = std::regex_replace(seen, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), "");
  EXPECT_NE(text.find("/3051"), std::string::npos) << text;
  EXPECT_NE(text.find(" elapsed, "), std::string::npos) << text;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.gif"});
}

// The window on Wine's X11 driver: the program's exact frames at 4:3 in the
// window, then letterboxed in black on the whole 5:4 screen after F11, back
// in the window after Alt+Enter; F12 writes a screenshot; a key ends the run
// with 0.
TEST_F(WineTest, WindowShowsThePlaneAt4By3AndEndsOnAKey) {
  const std::string display = Setting("DISPLAY");
  ASSERT_FALSE(display.empty()) << "no X server for the window";
  TempDir shots;
  ChildProcess child;
  ASSERT_TRUE(child.Start(OnWine({"--stats", "--screenshot-dir", shots.path()})));
  std::optional<testing::XWindowInfo> window;
  ASSERT_TRUE(child.RunsUntil([&] { return (window = testing::FindWindow(display, "cloudplane")).has_value(); }))
      << child.Wait(1).err;
  EXPECT_EQ(window->width, 960);
  EXPECT_EQ(window->height, 720);

  const auto tool = [&display](std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"/usr/bin/env", "DISPLAY=" + display});
    return RunProcess(argv, std::nullopt, testing::kDeadlineSeconds).exitCode;
  };
  const std::vector<std::uint32_t> colours = testing::ProgramColours();
  const std::set<std::uint32_t> palette(colours.begin(), colours.end());
  const TempDir grabs;  // the X screen's dumps, away from the working directory
  struct View {
    const char* name;
    int left;  // the picture on the X screen, once the window is this view
    int top;
    int width;
    int height;
  };
  const View views[] = {
      {"window", window->x, window->y, 960, 720},
      {"fullscreen", 0, (testing::kXvfbHeight - 960) / 2, 1280, 960},
  };
  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    if (view.width == testing::kXvfbWidth) {
      ASSERT_EQ(tool({"xdotool", "windowfocus", "--sync", std::to_string(window->id)}), 0);
      ASSERT_EQ(tool({"xdotool", "key", "F11"}), 0);
    }
    // A screenshot once the plane is drawn where this view puts it (and,
    // fullscreen, the bar above it is black).
    std::optional<testing::RgbImage> image;
    const std::string path = grabs / (std::string(view.name) + ".xwd");
    ASSERT_TRUE(child.RunsUntil([&] {
      image = tool({"xwd", "-root", "-silent", "-out", path}) == 0 ? testing::ReadXwd(path) : std::nullopt;
      return image && image->At(view.left + view.width / 2, view.top + view.height / 10) != 0 &&
             (view.top == 0 || image->At(view.width / 2, view.top - 1) == 0);
    })) << child.Wait(1).err;
    // The letterbox bars of the whole screen are black.
    if (view.width == testing::kXvfbWidth) {
      for (int y = 0; y < testing::kXvfbHeight; y += 5) {
        if (y >= view.top && y < view.top + view.height) continue;
        for (int x = 0; x < testing::kXvfbWidth; x += 5) ASSERT_EQ(image->At(x, y), 0u) << "bar at " << x << "," << y;
      }
    }
    const std::vector<std::uint32_t> screen =
        testing::SampleScreen(*image, view.left, view.top, view.width, view.height);
    int outsidePalette = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const std::uint32_t colour = screen[static_cast<std::size_t>(y * kScreenWidth + x)];
        if (testing::InPlane(x, y)) {
          outsidePalette += palette.contains(colour) ? 0 : 1;
        } else {
          ASSERT_EQ(colour, 0u) << "screen pixel " << x << "," << y << " should be black";
        }
      }
    }
    EXPECT_EQ(outsidePalette, 0);
    EXPECT_TRUE(testing::MatchingFrame(screen)) << "the plane area shows no frame of the program";
  }

  // Alt+Enter toggles back to the window, and neither key reached the program.
  ASSERT_EQ(tool({"xdotool", "key", "alt+Return"}), 0);
  std::optional<testing::XWindowInfo> windowed;
  ASSERT_TRUE(child.RunsUntil([&] {
    windowed = testing::FindWindow(display, "cloudplane");
    return windowed && windowed->width == 960;
  })) << child.Wait(1).err;
  EXPECT_EQ(windowed->width, 960);
  EXPECT_EQ(windowed->height, 720);
  EXPECT_TRUE(child.Running());

  // F12 writes the screen shown into --screenshot-dir.
  ASSERT_EQ(tool({"xdotool", "key", "F12"}), 0);
  // The file, once its temporary has been renamed onto it.
  ASSERT_TRUE(child.RunsUntil([&shots] {
    const std::vector<std::string> names = shots.Names();
    return names.size() == 1 && names.front().starts_with("cloudplane-");
  })) << child.Wait(1).err;
  // cloudplane-frame-NNNN.png, NNNN the frame's place in the flight: the
  // native build's screenshot of that frame.
  const std::string shot = shots.Names().front();
  ASSERT_TRUE(shot.starts_with("cloudplane-frame-") && shot.ends_with(".png")) << shot;
  const std::string frame = std::to_string(std::stoi(shot.substr(17, shot.size() - 21)) + kFirstFrame - 1);
  const ProcessResult native =
      RunProcess({CloudplaneBinary(), "--headless", "--screenshot", frame + ":" + (shots / "native.png")});
  ASSERT_EQ(native.exitCode, 0) << native.err;
  EXPECT_TRUE(testing::ReadFile(shots / shot) == testing::ReadFile(shots / "native.png"))
      << shot << " differs from the native build's screenshot of frame " << frame;

  ASSERT_EQ(tool({"xdotool", "key", "a"}), 0);
  const ProcessResult result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_GT(testing::StatsFrames(result.err), 0) << result.err;
  EXPECT_LT(testing::StatsFrames(result.err), kFrameCount / 2) << result.err;
}

// The screensaver, cloudplane.scr beside the .exe, and the tests' preview
// window (tests/windows/preview_window.cc).
std::string BesideExe(const std::string& name) { return WindowsExe().substr(0, WindowsExe().rfind('/') + 1) + name; }

// A command line that runs `program` beside the .exe under Wine.
std::vector<std::string> OnWineAs(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), {"/usr/bin/env", "LC_ALL=C.UTF-8", Setting("CLOUDPLANE_WINE", "wine"), BesideExe(program)});
  return args;
}
std::vector<std::string> OnScr(std::vector<std::string> args) { return OnWineAs("cloudplane.scr", std::move(args)); }

// A Unix path as Windows programs under Wine name it (Z: is /).
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// The screensaver's saved choice in the prefix's %APPDATA%.
std::string ScrChoiceFile() {
  const std::string users = Setting("WINEPREFIX", (std::string(Setting("HOME")) + "/.wine").c_str()) + "/drive_c/users";
  for (const std::string& user : testing::NamesIn(users)) {
    std::string roaming = users;
    roaming.append("/").append(user).append("/AppData/Roaming");
    if (std::filesystem::is_directory(roaming)) {
      return roaming + "/cloudplane/screensaver";
    }
  }
  return {};
}

class ScrTest : public WineTest {
 protected:
  void SetUp() override {
    WineTest::SetUp();
    if (IsSkipped()) return;
    display_ = Setting("DISPLAY");
    ASSERT_FALSE(display_.empty()) << "no X server for the screensaver";
    choice_ = ScrChoiceFile();
    ASSERT_FALSE(choice_.empty()) << "no %APPDATA% in the Wine prefix";
    std::remove(choice_.c_str());
  }
  void TearDown() override {
    if (!choice_.empty()) std::remove(choice_.c_str());
  }

  int Tool(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"/usr/bin/env", "DISPLAY=" + display_});
    return RunProcess(argv, std::nullopt, testing::kDeadlineSeconds).exitCode;
  }
  // The X screen, once `shows` holds for it.
  std::optional<testing::RgbImage> ScreenOnce(ChildProcess& child,
                                              const std::function<bool(const testing::RgbImage&)>& shows) const {
    const TempDir grabs;
    std::optional<testing::RgbImage> image;
    const bool shown = child.RunsUntil([&] {
      image = Tool({"xwd", "-root", "-silent", "-out", grabs / "screen.xwd"}) == 0
                  ? testing::ReadXwd(grabs / "screen.xwd")
                  : std::nullopt;
      return image && shows(*image);
    });
    return shown ? image : std::nullopt;
  }

  std::string display_;
  std::string choice_;
};

// No black anywhere on the screen: the filled remastered view over all of it.
bool FilledScreen(const testing::RgbImage& image) {
  for (int y = 0; y < testing::kXvfbHeight; y += 16) {
    for (int x = 0; x < testing::kXvfbWidth; x += 16) {
      if (image.At(x, y) == 0) return false;
    }
  }
  return true;
}

// /s: the flight over the whole virtual screen (Wine's is one monitor, the X
// screen) with the saved choice (none: remastered, filled and endless),
// until a key, a click or the mouse moving away; each ends it with 0.
TEST_F(ScrTest, ShownFullscreenUntilAKeyAClickOrTheMouseMoves) {
  struct Case {
    const char* name;
    std::vector<std::string> input;
  };
  const Case kCases[] = {
      {"a key", {"xdotool", "key", "space"}},
      {"a click", {"xdotool", "click", "1"}},
      {"the mouse moved", {"xdotool", "mousemove_relative", "--", "-200", "-150"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Tool({"xdotool", "mousemove", "640", "512"}), 0);
    ChildProcess child;
    ASSERT_TRUE(child.Start(OnScr({"/s"})));
    ASSERT_TRUE(ScreenOnce(child, FilledScreen)) << child.Wait(1).err;
    ASSERT_EQ(Tool(c.input), 0);
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "Generating map...\n");
  }
}

// /p HWND, as the settings page starts it: the flight drawn into the
// preview window, which stays the owner's, until that window goes away;
// then the screensaver ends by itself with 0.
TEST_F(ScrTest, PreviewDrawsIntoTheWindowUntilItGoes) {
  const TempDir dir;
  ChildProcess preview;
  ASSERT_TRUE(preview.Start(OnWineAs("cloudplane_preview_window.exe",
                                     {WindowsPath(BesideExe("cloudplane.scr")), WindowsPath(dir / "gone")})));
  std::optional<testing::XWindowInfo> window;
  ASSERT_TRUE(preview.RunsUntil([&] { return (window = testing::FindWindow(display_, "preview")).has_value(); }))
      << preview.Wait(1).err;
  ASSERT_EQ(window->width, 152);
  ASSERT_EQ(window->height, 112);
  // Filled: the plane over the whole preview, none of its own white left.
  const auto drawn = ScreenOnce(preview, [&](const testing::RgbImage& image) {
    for (int y = window->y; y < window->y + window->height; y += 4) {
      for (int x = window->x; x < window->x + window->width; x += 4) {
        const std::uint32_t pixel = image.At(x, y);
        if (pixel == 0 || pixel == 0xffffff || (pixel & 0xff) < (pixel >> 16)) return false;
      }
    }
    return true;
  });
  ASSERT_TRUE(drawn) << preview.Wait(1).err;
  std::fclose(std::fopen((dir / "gone").c_str(), "w"));
  const ProcessResult result = preview.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("ended 0"), std::string::npos) << result.out << result.err;
}

// /c (and nothing at all, and /c:HWND) shows the settings dialog: the view
// and the framing picked from their lists and the seed typed are saved when
// it is left with OK (each the one saved before until changed), and /s then
// shows them; Escape leaves the file as it was.
TEST_F(ScrTest, SettingsDialogSavesTheChoiceThatTheScreensaverShows) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> keys;
    const char* saved;  // the file afterwards; null: none
  };
  const Case kCases[] = {
      {"nothing, cancelled", {}, {"Down", "Escape"}, nullptr},
      {"/c, the exact view and seed 1234",
       {"/c"},
       {"Down", "Down", "Tab", "Tab", "End", "BackSpace", "1", "2", "3", "4", "Return"},
       "view = classic\nframing = fill\nseed = 1234\n"},
      {"/c:HWND, endless and widescreen",
       {"/c:65548"},
       {"Up", "Up", "Tab", "Down", "Return"},
       "view = endless\nframing = widescreen\nseed = 1234\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChildProcess dialog;
    ASSERT_TRUE(dialog.Start(OnScr(c.args)));
    std::optional<testing::XWindowInfo> window;
    ASSERT_TRUE(dialog.RunsUntil([&] {
      return (window = testing::FindWindow(display_, "cloudplane screensaver settings")).has_value();
    })) << dialog.Wait(1).err;
    ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", std::to_string(window->id)}), 0);
    std::vector<std::string> typing{"xdotool", "key", "--delay", "50"};
    typing.insert(typing.end(), c.keys.begin(), c.keys.end());
    ASSERT_EQ(Tool(typing), 0);
    const ProcessResult result = dialog.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string text = testing::ReadFile(choice_);
    if (c.saved == nullptr) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_TRUE(text.ends_with(c.saved)) << text;
    }
  }
  // The framing saved last, widescreen, not the default's filled one: /s
  // shows its band across the whole width of the letterboxed picture, the
  // black below it down to the picture's foot.
  ChildProcess shown;
  ASSERT_TRUE(shown.Start(OnScr({"/s"})));
  ASSERT_TRUE(ScreenOnce(shown, [](const testing::RgbImage& image) {
    constexpr int kBand = testing::kXvfbHeight / 10;
    return image.At(0, kBand) != 0 && image.At(testing::kXvfbWidth - 1, kBand) != 0 &&
           image.At(testing::kXvfbWidth / 2, testing::kXvfbHeight * 3 / 4) == 0;
  })) << shown.Wait(1).err;
  ASSERT_EQ(Tool({"xdotool", "key", "space"}), 0);
  EXPECT_EQ(shown.Wait().exitCode, 0);
}

// One file that needs only the DLLs every Windows has, carrying the icon
// that the build drew and the version that --version prints.
TEST_F(WineTest, ExecutableIsSelfContainedWithIconAndVersion) {
  const ProcessResult imports = RunProcess({"x86_64-w64-mingw32-objdump", "-p", WindowsExe()});
  ASSERT_EQ(imports.exitCode, 0) << imports.err;
  const std::set<std::string> kWindowsOwn = {"advapi32.dll", "gdi32.dll",  "imm32.dll",    "kernel32.dll",
                                             "msvcrt.dll",   "ole32.dll",  "oleaut32.dll", "setupapi.dll",
                                             "shell32.dll",  "user32.dll", "version.dll",  "winmm.dll"};
  const std::regex kDll("DLL Name: (\\S+)");
  int dlls = 0;
  for (auto it = std::sregex_iterator(imports.out.begin(), imports.out.end(), kDll); it != std::sregex_iterator();
       ++it) {
    std::string name = (*it)[1];
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(kWindowsOwn.contains(name)) << name << " is not a DLL of Windows";
    ++dlls;
  }
  EXPECT_GT(dlls, 0);

  const std::string exe = testing::ReadFile(WindowsExe());
  const std::string icon = testing::ReadFile(WindowsExe().substr(0, WindowsExe().rfind('/') + 1) + "cloudplane.ico");
  ASSERT_GT(icon.size(), 6u + 16u);
  // The 256x256 entry's PNG, as the directory's first entry places it.
  const auto field = [&icon](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(icon[at])} |
           std::uint32_t{static_cast<unsigned char>(icon[at + 1])} << 8 |
           std::uint32_t{static_cast<unsigned char>(icon[at + 2])} << 16 |
           std::uint32_t{static_cast<unsigned char>(icon[at + 3])} << 24;
  };
  const std::string png = icon.substr(field(6 + 12), field(6 + 8));
  ASSERT_TRUE(png.starts_with("\x89PNG"));
  EXPECT_NE(exe.find(png), std::string::npos) << "the icon is not in the executable";

  const ProcessResult version = RunProcess(OnWine({"--version"}));
  EXPECT_EQ(version.exitCode, 0);
  ASSERT_TRUE(version.out.starts_with("cloudplane ")) << version.out;
  std::string number = version.out.substr(11);
  number.erase(number.find_last_not_of("\r\n") + 1);
  std::string wide;  // the version resource's strings are UTF-16
  for (const char c : "ProductVersion" + std::string(1, '\0') + number) wide += {c, '\0'};
  EXPECT_NE(exe.find(wide), std::string::npos) << "no version resource for " << number;
}

}  // namespace
}  // namespace cloudplane

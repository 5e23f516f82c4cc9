// make run-dos's DOSBox window (dos/dosbox.sh window): 4:3 in a private Xvfb,
// ended by a key, and one line and exit 1 when there is no display to open
// it on, instead of DOSBox drawing on the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dos/dosbox_run.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"
#include "tests/support/xwd_image.h"

namespace cloudplane::testing {
namespace {

// "NAME=value" lines, as xdotool --shell prints them, by name.
std::map<std::string, int> ShellValues(const std::string& text) {
  std::map<std::string, int> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
  }
  return values;
}

// make run-dos's own settings.
const std::vector<std::string> kWindowRun = {"/bin/sh", CLOUDPLANE_DOSBOX_SCRIPT, "window", "fixed 10350"};

class DosBoxWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DosProgramDir().empty()) GTEST_SKIP() << "CLOUDPLANE_DOS_DIR is not set (run through make test-dos)";
  }

  static std::vector<std::string> WindowRun() {
    std::vector<std::string> argv = kWindowRun;
    argv.push_back(DosProgramDir() + "/CLOUD.COM");
    return argv;
  }
};

TEST_F(DosBoxWindowTest, WithoutADisplayItSaysSoInOneLineAndExits1) {
  // The environment each time: what is unset, and what is set. Port 15999
  // on the loopback (display 9999) has no X server: the test servers listen
  // on local sockets only.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"no display at all", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}},
      {"only a Wayland display", {"-u", "DISPLAY", "WAYLAND_DISPLAY=wayland-0"}},
      {"an X display nobody answers", {"-u", "WAYLAND_DISPLAY", "DISPLAY=127.0.0.1:9999"}},
  };
  for (const auto& [name, environment] : cases) {
    SCOPED_TRACE(name);
    std::vector<std::string> argv = {"/usr/bin/env"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    const std::vector<std::string> run = WindowRun();
    argv.insert(argv.end(), run.begin(), run.end());
    const ProcessResult result = RunProcess(argv, std::nullopt, 60);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("cloudplane: cannot open the DOSBox window: ", 0), 0U) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
  }
}

TEST_F(DosBoxWindowTest, TheWindowIs4By3WithThePlaneInItsBandAndAKeyEndsTheFlight) {
  XvfbServer xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.Start(error)) << error;
  const auto tool = [&](std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"/usr/bin/env", "DISPLAY=" + xvfb.Display()});
    return RunProcess(argv, std::nullopt, 60);
  };
  ChildProcess dosbox;
  ASSERT_TRUE(dosbox.Start(WindowRun(), {"DISPLAY=" + xvfb.Display(), "WAYLAND_DISPLAY", "DOSBOX_SCALER"}));

  const ProcessResult found = tool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^DOSBox"});
  ASSERT_EQ(found.exitCode, 0) << found.err;
  const std::string id = found.out.substr(0, found.out.find('\n'));

  // The window in mode 13h (DOSBox sizes it anew at each mode change) once
  // the plane shows at the top of its band.
  const TempDir dumps;
  std::map<std::string, int> window;
  std::optional<RgbImage> screen;
  const auto At = [&](int x, int y) { return screen->At(window["X"] + x, window["Y"] + y); };
  ASSERT_TRUE(dosbox.RunsUntil([&] {
    window = ShellValues(tool({"xdotool", "getwindowgeometry", "--shell", id}).out);
    screen.reset();
    if (window["WIDTH"] != 960 || window["HEIGHT"] != 720) return false;
    const std::string path = dumps / "screen.xwd";
    if (tool({"xwd", "-root", "-silent", "-out", path}).exitCode == 0) screen = ReadXwd(path);
    return screen && At(480, 10) != 0;
  })) << "no 960x720 window with the plane: "
      << window["WIDTH"] << "x" << window["HEIGHT"];

  // 96 rows of 200 stretched to 720 lines end at line 345 or 346 (without
  // the aspect correction, at 288 in a 960x600 window); the band starts 32
  // columns of 320 in.
  int bandEnd = 0;
  while (bandEnd < 720 && At(480, bandEnd) != 0) ++bandEnd;
  EXPECT_GE(bandEnd, 345);
  EXPECT_LE(bandEnd, 346);
  for (int y = bandEnd; y < 720; y += 10) ASSERT_EQ(At(480, y), 0U) << "line " << y;
  EXPECT_NE(At(100, 100), 0U);
  EXPECT_EQ(At(90, 100), 0U);

  ASSERT_EQ(tool({"xdotool", "windowfocus", "--sync", id}).exitCode, 0);
  ASSERT_EQ(tool({"xdotool", "key", "x"}).exitCode, 0);
  const ProcessResult end = dosbox.Wait();
  ASSERT_FALSE(end.timedOut) << "the key did not end the flight";
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(end.err, "");
}

}  // namespace
}  // namespace cloudplane::testing

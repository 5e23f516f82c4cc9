// The command line: what it accepts, the one line for what it refuses, and
// the help.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/hosts.h"
#include "host/process/option_table.h"
#include "machine/virtual_pc.h"
#include "tests/support/capture_support.h"

namespace cloudplane {
namespace {

// Runs the parser on an argv shaped like the one main gets. The pointers borrow from the strings
// in `arguments`, so the program's name has to go in first: inserting it later would move the
// strings and leave the pointers dangling.
CommandLine Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "cloudplane");
  std::vector<const char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  // The null that ends a real argv. It is not part of the count passed on: for --fps 70 the count
  // is 3 and the array holds 4 pointers.
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

// Names a case in a failure message. An empty argument shows only as a space, so {"--fps", ""}
// reads "--fps " with a blank at its end.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
  return text;
}

// Every refusal is exit 2, nothing on standard output and this one line.
void ExpectRefused(const std::vector<std::string>& arguments, const std::string& problem) {
  SCOPED_TRACE(Joined(arguments));
  const CommandLine parsed = Parse(arguments);
  // Reading the int out of a result that holds Options would throw, so this check has to stop the
  // function. It leaves only this helper: a loop that calls it still goes on to its next case.
  ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
  EXPECT_EQ(std::get<int>(parsed.result), 2);
  EXPECT_EQ(parsed.out, "");
  // The whole text is compared, not a part of it, so a second line, a missing newline or a changed
  // word fails as well.
  EXPECT_EQ(parsed.err, "cloudplane: " + problem + " (try --help)\n");
}

TEST(ParseCommandLineTest, RefusesInOneLineOfItsOwn) {
  const std::string scale = "a whole number from 1 to 16";
  const std::string fps = "a rate from 1 to 1000 (Hz) or max";
  const std::string bytes = "a number of bytes from 0 to 4294967295";
  const std::string seed = "a whole number from 0 to 2147483646";
  const std::string shot = "N:FILE.png with N a frame from -1499 to 1551 (--endless: to 2000000000)";
  const std::string window = "a window id, decimal or 0x hex";
  const std::string size = "a size from 320x240 to 7680x5760, or 320x200 for the bare screen";
  // A value of parts is refused by the part that is wrong.
  const std::string frame = "the frame must be a number from -1499 to 1551 (--endless: to 2000000000), not ";
  const std::string width = "the width must be a whole number from 320 to 7680, not ";
  const std::string height =
      "the height must be a whole number from 240 to 5760 (or 200 in 320x200, the bare screen), not ";
  const std::string formats = "; it takes FILE.gif, FILE.webp, FILE.avif, FILE.mp4, FILE.webm, FILE.mkv, FILE.rgb or -";
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  const Case kCases[] = {
      // What is not an option, and options that don't exist.
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=3"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--fp", "70"}, "unknown option '--fp'; did you mean --fps?"},
      {{"--scale2"}, "unknown option '--scale2'; did you mean --scale?"},
      {{"foo"}, "unexpected argument 'foo': cloudplane takes options only"},
      {{"--", "--fps"}, "unexpected argument '--fps': cloudplane takes options only"},
      // Values missing, empty, given twice, or given to a flag.
      {{"--scale"}, "--scale needs a value: " + scale},
      {{"--scale="}, "--scale needs a value: " + scale},
      {{"--fps", ""}, "--fps needs a value: " + fps},
      {{"--fps", "--stats"}, "--fps needs a value: " + fps},
      {{"--scale", "2", "--scale", "3"}, "--scale is given more than once; it takes one value"},
      {{"--stats=yes"}, "--stats takes no value, not 'yes'"},
      // Values out of their range or not numbers as written: decimal only.
      {{"--scale", "abc"}, "--scale takes " + scale + ", not 'abc'"},
      {{"--scale", "0"}, "--scale takes " + scale + ", not '0'"},
      {{"--scale", "17"}, "--scale takes " + scale + ", not '17'"},
      {{"--scale", "+3"}, "--scale takes " + scale + ", not '+3'"},
      {{"--scale", " 3"}, "--scale takes " + scale + ", not ' 3'"},
      {{"--scale", "3.0"}, "--scale takes " + scale + ", not '3.0'"},
      {{"--scale", "0x3"}, "--scale takes " + scale + ", not '0x3'"},
      {{"--free-memory", "abc"}, "--free-memory takes " + bytes + ", not 'abc'"},
      {{"--free-memory", "-1"}, "--free-memory takes " + bytes + ", not '-1'"},
      {{"--free-memory", "4294967296"}, "--free-memory takes " + bytes + ", not '4294967296'"},
      {{"--fps", "0"}, "--fps takes " + fps + ", not '0'"},
      {{"--fps", "0.5"}, "--fps takes " + fps + ", not '0.5'"},
      {{"--fps", "1000.5"}, "--fps takes " + fps + ", not '1000.5'"},
      {{"--fps", "1e3"}, "--fps takes " + fps + ", not '1e3'"},
      {{"--fps", "inf"}, "--fps takes " + fps + ", not 'inf'"},
      {{"--fps", "nan"}, "--fps takes " + fps + ", not 'nan'"},
      {{"--fps", "-70"}, "--fps takes " + fps + ", not '-70'"},
      {{"--fps", "MAX"}, "--fps takes " + fps + ", not 'MAX'"},
      {{"--fps", "."}, "--fps takes " + fps + ", not '.'"},
      {{"--seed", "2147483647"}, "--seed takes " + seed + ", not '2147483647'"},
      {{"--seed", "-0"}, "--seed takes " + seed + ", not '-0'"},
      {{"--headless", "--keyboard", "tty"}, "--keyboard takes stdin or none, not 'tty'"},
      {{"--screenshot", "0"}, "--screenshot takes " + shot + ", not '0'"},
      {{"--screenshot", ":a.png"}, "--screenshot :a.png: " + frame + "''"},
      {{"--screenshot", "1552:a.png"},
       "--screenshot 1552:a.png: the flight ends at frame 1551; a later moment needs --endless"},
      {{"--screenshot", "-1500:a.png"}, "--screenshot -1500:a.png: " + frame + "'-1500'"},
      {{"--screenshot", "100:a.jpg"}, "--screenshot 100:a.jpg: the file's ending must be .png, not '.jpg'"},
      {{"--screenshot", "0:a.png.jpg"}, "--screenshot 0:a.png.jpg: the file's ending must be .png, not '.jpg'"},
      {{"--screenshot", "0:.png"}, "--screenshot 0:.png: the file needs a name before .png"},
      {{"--screenshot", "0:shots/.png"}, "--screenshot 0:shots/.png: the file needs a name before .png"},
      {{"--screenshot", "0:shots.png/a"}, "--screenshot 0:shots.png/a: the file's name needs the ending .png"},
      {{"--screenshot", "0:a:b"}, "--screenshot 0:a:b: the file's name needs the ending .png"},
      {{"--record", "run.avi"}, "--record run.avi: '.avi' is not an ending of a recording format" + formats},
      {{"--record", "run"}, "--record run: the file's name has no ending" + formats},
      {{"--record", "runs.gif/run"}, "--record runs.gif/run: the file's name has no ending" + formats},
      {{"--record", "runs/.gif"}, "--record runs/.gif: the file needs a name before .gif"},
      {{"--export-map", "map.jpg"}, "--export-map map.jpg: the file's ending must be .png, not '.jpg'"},
      {{"--export-map", "map"}, "--export-map map: the file's name needs the ending .png"},
      {{"--view", "remastered"}, "--view takes classic or remaster, not 'remastered'"},
      {{"--view", "remaster", "--size", "319x240"}, "--size 319x240: " + width + "'319'"},
      {{"--view", "remaster", "--size", "320x239"}, "--size 320x239: " + height + "'239'"},
      {{"--view", "remaster", "--size", "7681x5760"}, "--size 7681x5760: " + width + "'7681'"},
      {{"--view", "remaster", "--size", "1920x5761"}, "--size 1920x5761: " + height + "'5761'"},
      {{"--view", "remaster", "--size", "640x200"}, "--size 640x200: " + height + "'200'"},
      {{"--view", "remaster", "--size", "x480"}, "--size x480: " + width + "''"},
      {{"--view", "remaster", "--size", "1920"}, "--size takes " + size + ", not '1920'"},
      {{"--view", "remaster", "--size", "1920x1080x2"}, "--size 1920x1080x2: " + height + "'1080x2'"},
      {{"--view", "remaster", "--size", "1920X1080"}, "--size takes " + size + ", not '1920X1080'"},
      {{"--view", "remaster", "--screenshot", "1551.01:a.png"},
       "--screenshot 1551.01:a.png: the flight ends at frame 1551; a later moment needs --endless"},
      {{"--view", "remaster", "--screenshot", "-1499.5:a.png"}, "--screenshot -1499.5:a.png: " + frame + "'-1499.5'"},
      {{"--view", "remaster", "--screenshot", "2e2:a.png"}, "--screenshot 2e2:a.png: " + frame + "'2e2'"},
      {{"--view", "remaster", "--screenshot=--250:a.png"}, "--screenshot --250:a.png: " + frame + "'--250'"},
      // The first problem on the command line is the one told.
      {{"--scale", "0", "--fps", "0"}, "--scale takes " + scale + ", not '0'"},
      {{"--fps", "0", "--scale", "0"}, "--fps takes " + fps + ", not '0'"},
      // Options for one host given to the other.
      {{"--headless", "--scale", "2"}, "--scale is for the window, not --headless"},
      {{"--fullscreen", "--headless"}, "--fullscreen is for the window, not --headless"},
      {{"--headless", "--screenshot-dir", "."}, "--screenshot-dir is for the window, not --headless"},
      {{"--headless", "--no-settings"}, "--no-settings is for the window, not --headless"},
      {{"--scaling", "sharp"}, "--scaling takes smooth or integer, not 'sharp'"},
      {{"--keyboard", "none"}, "--keyboard is for --headless runs only"},
      {{"--terminal", "--headless"}, "--terminal and --headless are two ways to run; choose one"},
      {{"--root", "--headless"}, "--root draws in a window; leave out --headless"},
      {{"--window-id", "7", "--terminal"}, "--window-id draws in a window; leave out --terminal"},
      {{"--terminal", "--scale", "2"}, "--scale is for the window, not --terminal"},
      {{"--root", "--fullscreen"}, "--fullscreen is for a window of the program's own, not --root"},
      {{"--terminal", "--record", "-"}, "--terminal draws on standard output; record to a file"},
      {{"--terminal-graphics", "kitty"}, "--terminal-graphics is for --terminal runs only"},
      {{"--terminal", "--terminal-graphics", "png"},
       "--terminal-graphics takes auto, kitty, sixel or cells, not 'png'"},
      {{"--terminal", "--output-fps", "30"}, "--output-fps needs --record"},
      {{"--loop", "--record", "a.gif"}, "a looping run never ends, so it can't be recorded; leave out --record"},
      {{"-root", "--record", "a.rgb"}, "a looping run never ends, so it can't be recorded; leave out --record"},
      // A screensaver's window id: decimal or 0x hex, never 0.
      {{"--window-id", "0"}, "--window-id takes " + window + ", not '0'"},
      {{"--window-id", "0x"}, "--window-id takes " + window + ", not '0x'"},
      {{"-window-id", "12ab"}, "--window-id takes " + window + ", not '12ab'"},
      // The remastered view's options without it, and what it can't do.
      {{"--widescreen"}, "--widescreen is for --view remaster"},
      {{"--view", "classic", "--widescreen"}, "--widescreen is for --view remaster"},
      {{"--fill"}, "--fill is for --view remaster"},
      {{"--endless", "--loop"}, "--endless is for --view remaster"},
      {{"--root", "--view", "classic", "--fill"}, "--fill is for --view remaster"},
      {{"--view", "remaster", "--fill", "--widescreen"}, "--widescreen and --fill are two framings; choose one"},
      {{"--view", "remaster", "--endless", "--record", "a.mp4"},
       "an endless run never ends, so it can't be recorded; leave out --record"},
      {{"--view", "remaster", "--screenshot", "1551.5:a.png"},
       "--screenshot 1551.5:a.png: the flight ends at frame 1551; a later moment needs --endless"},
      {{"--view", "remaster", "--endless", "--screenshot", "2000000000.5:a.png"},
       "--screenshot 2000000000.5:a.png: " + frame + "'2000000000.5'"},
      {{"--size", "1920x1080"}, "--size needs --record"},
      {{"--view", "remaster", "--size", "320x200"},
       "--size 320x200 is the exact view's bare screen; the remastered view takes 320x240 to 7680x5760"},
      {{"--screenshot", "250.25:a.png"},
       "--screenshot 250.25:a.png: the exact view shows whole frames; a moment with decimals needs --view remaster"},
      {{"--view", "remaster", "--record", "a.gif"},
       "--record a.gif keeps the exact screen; record the remastered view as .webp, .avif, .mp4, .webm or .mkv"},
      {{"--view", "remaster", "--record", "-"},
       "--record - keeps the exact screen; record the remastered view as .webp, .avif, .mp4, .webm or .mkv"},
      // Two outputs onto one file.
      {{"--screenshot", "0:a.png", "--export-map", "a.png"},
       "--screenshot 0:a.png and --export-map a.png would write the same file; give each its own"},
      {{"--screenshot", "0:a.png", "--screenshot", "5:./a.png"},
       "--screenshot 0:a.png and --screenshot 5:./a.png would write the same file; give each its own"},
  };
  for (const Case& c : kCases) ExpectRefused(c.arguments, c.problem);
}

// The same file through other names: a directory's other path, a link in
// place of the file, a link to the directory.
TEST(ParseCommandLineTest, OutputsOntoOneFileThroughOtherNames) {
  testing::TempDir dir;
  // `alias` leads to the directory `real`, so alias/map.png and real/map.png are one file. No
  // map.png exists while this test runs, so the match has to come from resolving the directory;
  // asking the file system about the file itself would find nothing.
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0700), 0);
  ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "alias").c_str()), 0);
  // An empty recording is made first so that link.png leads to a file that exists. This is the one
  // row where the last part of the path, and not its directory, is the link.
  std::fclose(std::fopen((dir / "run.gif").c_str(), "w"));
  ASSERT_EQ(symlink((dir / "run.gif").c_str(), (dir / "link.png").c_str()), 0);
  struct Case {
    std::string first;
    std::string second;
  };
  // The slash binds tighter than the plus, so the path is joined before the option's text goes in
  // front of it. In the last row the two names even differ in their ending: link.png passes as a
  // screenshot by its own name, yet writing to it would write to run.gif.
  const Case kCases[] = {
      {"--screenshot 0:" + dir / "alias/map.png", "--export-map " + dir / "real/map.png"},
      {"--screenshot 0:" + dir / "real/../map.png", "--export-map " + dir / "map.png"},
      {"--screenshot 0:" + dir / "link.png", "--record " + dir / "run.gif"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> arguments;
    for (const std::string& option : {c.first, c.second}) {
      // Only the first space splits option from value, so a temporary directory with spaces in its
      // path still comes through whole. "--record /tmp/d/run.gif" gives "--record" and
      // "/tmp/d/run.gif".
      const auto space = option.find(' ');
      arguments.push_back(option.substr(0, space));
      arguments.push_back(option.substr(space + 1));
    }
    // The refusal quotes both options as they were typed and in the order they were given, not by
    // the resolved path, so the unsplit strings can be used again.
    ExpectRefused(arguments, c.first + " and " + c.second + " would write the same file; give each its own");
  }
  // The counterpart: the same file name in two different directories is two files. Comparing only
  // the last part of the paths would refuse this line wrongly.
  const CommandLine apart = Parse({"--export-map", dir / "real/map.png", "--screenshot", "0:" + dir / "map.png"});
  EXPECT_TRUE(std::holds_alternative<Options>(apart.result)) << apart.err;
}

TEST(ParseCommandLineTest, AcceptsAndFillsInTheDefaults) {
  struct Case {
    std::vector<std::string> arguments;
    std::function<bool(const Options&)> holds;
  };
  const Case kCases[] = {
      {{},
       [](const Options& o) {
         return !o.headless && o.fps == kVgaRefreshHz && o.scale == 3 && !o.scaleGiven && o.seed == 2 &&
                o.freeMemory == VirtualPc::kDefaultFreeMemory && o.keyboard == KeyboardSource::kStdin &&
                o.screenshotDir.empty();
       }},
      {{"--headless"}, [](const Options& o) { return o.headless && !o.fps && !o.fpsGiven; }},
      {{"--fps", "max"}, [](const Options& o) { return !o.fps && o.fpsGiven; }},
      {{"--fps=70.5"}, [](const Options& o) { return o.fps == 70.5; }},
      {{"--fps", "1"}, [](const Options& o) { return o.fps == 1.0; }},
      {{"--fps", "1000"}, [](const Options& o) { return o.fps == 1000.0; }},
      {{"--headless", "--fps", "35"}, [](const Options& o) { return o.fps == 35.0; }},
      {{"--free-memory", "0200000"}, [](const Options& o) { return o.freeMemory == 200000; }},
      {{"--free-memory", "4294967295"}, [](const Options& o) { return o.freeMemory == 4294967295u; }},
      {{"--seed", "0"}, [](const Options& o) { return o.seed == 0; }},
      {{"--seed", "2147483646"}, [](const Options& o) { return o.seed == 2147483646u; }},
      {{"--scale", "16"}, [](const Options& o) { return o.scale == 16 && o.scaleGiven; }},
      {{"--headless", "--keyboard", "none"}, [](const Options& o) { return o.keyboard == KeyboardSource::kNone; }},
      {{"--screenshot-dir", "shots", "--fullscreen"},
       [](const Options& o) { return o.screenshotDir == "shots" && o.fullscreen; }},
      {{"--no-settings", "--scaling", "integer"},
       [](const Options& o) { return o.noSettings && o.scaling == Scaling::kInteger && o.scalingGiven; }},
      {{"--headless", "--record", "run.mkv", "--size", "640x480", "--scaling", "smooth"},
       [](const Options& o) { return o.scaling == Scaling::kSmooth && o.scalingGiven && !o.viewGiven; }},
      {{"--view", "classic"}, [](const Options& o) { return o.view == ViewKind::kClassic && o.viewGiven; }},
      {{"--screenshot", "-1499:a.png", "--screenshot=1551:b.png", "--screenshot", "1551:c.png"},
       [](const Options& o) {
         return o.screenshots.size() == 3 && o.screenshots[0].frameCounter == -1499 &&
                o.screenshots[1].path == "b.png" && o.screenshots[2].frameCounter == 1551;
       }},
      {{"--record", "-", "--export-map", "map.png"},
       [](const Options& o) { return o.recordFormat == RecordFormat::kRaw && o.exportMap == "map.png"; }},
      {{"--record", "run.gif"}, [](const Options& o) { return o.recordFormat == RecordFormat::kGif; }},
      {{"--stats", "--stats", "--"}, [](const Options& o) { return o.stats; }},
      // The remastered view: a moment is written at the frame that reaches it.
      {{"--screenshot", "250.25:a.png", "--view", "remaster"},
       [](const Options& o) {
         return o.view == ViewKind::kRemaster && !o.widescreen && o.pictureWidth == 1920 && o.pictureHeight == 1440 &&
                o.screenshots.size() == 1 && o.screenshots[0].moment == 250.25 && o.screenshots[0].frameCounter == 251;
       }},
      {{"--view=remaster", "--widescreen", "--size", "320x240", "--screenshot", "-0.5:a.png"},
       [](const Options& o) {
         return o.widescreen && o.pictureWidth == 320 && o.pictureHeight == 240 && o.screenshots[0].frameCounter == 0;
       }},
      // Endless: any moment from the first frame on, up to two billion.
      {{"--view", "remaster", "--fill", "--endless", "--screenshot", "1000000000.25:a.png"},
       [](const Options& o) {
         return o.fill && o.endless && o.screenshots[0].moment == 1000000000.25 &&
                o.screenshots[0].frameCounter == 1000000001;
       }},
      // A screensaver: remastered, filled and endless unless a view or a
      // framing is given.
      {{"--root"}, [](const Options& o) { return o.view == ViewKind::kRemaster && o.fill && o.endless; }},
      {{"--window-id", "7", "--widescreen"},
       [](const Options& o) { return o.view == ViewKind::kRemaster && o.widescreen && !o.fill && !o.endless; }},
      {{"--root", "--view", "remaster"}, [](const Options& o) { return !o.fill && !o.endless && !o.widescreen; }},
      {{"--root", "--view", "classic"}, [](const Options& o) { return o.view == ViewKind::kClassic && !o.fill; }},
      {{"--view", "remaster", "--size", "7680x5760", "--screenshot", "-1499:a.png"},
       [](const Options& o) { return o.pictureWidth == 7680 && o.screenshots[0].frameCounter == -1499; }},
      // Its recordings are pictures at --size, a video's size by default.
      {{"--view", "remaster", "--record", "a.webp"},
       [](const Options& o) {
         return o.recordWidth == 1440 && o.recordHeight == 1080 && o.pictureWidth == 1920 && o.outputFps == 60;
       }},
      // 60 pictures a second unless --output-fps says otherwise; the exact
      // view keeps one a refresh.
      {{"--view", "remaster", "--record", "a.mp4", "--output-fps", "30"},
       [](const Options& o) { return o.outputFps == 30; }},
      {{"--record", "a.mp4"}, [](const Options& o) { return !o.outputFps; }},
      {{"--view", "remaster", "--record", "a.webp", "--size", "640x480", "--screenshot", "0:a.png"},
       [](const Options& o) { return o.recordWidth == 640 && o.pictureWidth == 640 && o.pictureHeight == 480; }},
      {{"--view", "classic", "--screenshot", "12.0:a.png"},
       [](const Options& o) { return o.view == ViewKind::kClassic && o.screenshots[0].frameCounter == 12; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Joined(c.arguments));
    const CommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
    EXPECT_TRUE(c.holds(std::get<Options>(parsed.result)));
    EXPECT_EQ(parsed.out + parsed.err, "");
  }
}

// The help tells every option with its default, the window's keys, the exit
// codes and examples, in the program's words, not the option library's.
TEST(ParseCommandLineTest, HelpAndVersion) {
  const CommandLine help = Parse({"--help"});
  ASSERT_TRUE(std::holds_alternative<int>(help.result));
  EXPECT_EQ(std::get<int>(help.result), 0);
  EXPECT_EQ(help.err, "");
  for (const char* mentions : {"--headless",
                               "--fps N|max",
                               "--seed N",
                               "(default 2",
                               "--free-memory BYTES",
                               "--stats",
                               "--scale N",
                               "(default 3",
                               "--fullscreen",
                               "--screenshot-dir DIR",
                               "--no-settings",
                               "--scaling smooth|integer",
                               "F1 ",
                               "F4 ",
                               "--keyboard stdin|none",
                               "--screenshot N:FILE.png",
                               "--record FILE",
                               "--export-map FILE.png",
                               "keys in the window",
                               "F11",
                               "F12",
                               "Pause",
                               "exit codes",
                               "203",
                               "examples",
                               "cloudplane --headless --record"}) {
    EXPECT_NE(help.out.find(mentions), std::string::npos) << mentions;
  }
  for (const char* library : {"Print this help", "Display program version", "TEXT", ":INT", "[1 - 16]"}) {
    EXPECT_EQ(help.out.find(library), std::string::npos) << library;
  }
  EXPECT_EQ(Parse({"-h"}).out, help.out);
  // Every line fits an 80-column terminal.
  std::size_t start = 0;
  for (std::size_t end = help.out.find('\n'); end != std::string::npos; end = help.out.find('\n', start)) {
    const std::string line = help.out.substr(start, end - start);
    std::size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    EXPECT_LE(columns, 80U) << line;
    start = end + 1;
  }

  const CommandLine version = Parse({"--version"});
  EXPECT_EQ(std::get<int>(version.result), 0);
  EXPECT_TRUE(version.out.starts_with("cloudplane ")) << version.out;
  EXPECT_EQ(version.out.find('\n'), version.out.size() - 1);
}

// A row too wide is wrapped at blanks in its right column, which goes on
// at the column; a line that is not a row, or fits, is left as it is.
TEST(OptionTableTest, WrapsHelpRowsInTheirColumn) {
  const std::string pad(26, ' ');
  const std::string indent(28, ' ');
  const std::string words = "one two three four five six seven eight nine ten eleven";  // 55 characters
  struct Case {
    const char* name;
    std::string help;
    std::string wrapped;
  };
  const Case kCases[] = {
      {"a row", "  --x" + pad.substr(3) + words + "\n",
       "  --x" + pad.substr(3) + "one two three four five six seven eight nine ten\n" + indent + "eleven\n"},
      {"a row's own continuation", indent + words + " twelve\n",
       indent + "one two three four five six seven eight nine ten\n" + indent + "eleven twelve\n"},
      {"80 characters in more bytes", "  --x" + pad.substr(3) + "\xc3\xa9" + std::string(50, 'a') + "\xc3\xa9\n",
       "  --x" + pad.substr(3) + "\xc3\xa9" + std::string(50, 'a') + "\xc3\xa9\n"},
      {"a row that fits", "  --x" + pad.substr(3) + "short\n", "  --x" + pad.substr(3) + "short\n"},
      {"not a row", "usage: " + words + " " + words + "\n", "usage: " + words + " " + words + "\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OptionTable::WrapHelp(c.help), c.wrapped);
  }
}

// The recording's format from its name, its size (a format's default when
// not given), and the values and combinations refused, each in its line.
TEST(ParseCommandLineTest, RecordingFormatSizeAndRate) {
  struct Accepted {
    std::vector<std::string> arguments;
    RecordFormat format;
    int width;
    int height;
  };
  const Accepted kAccepted[] = {
      {{"--record", "a.gif"}, RecordFormat::kGif, 320, 200},
      {{"--record", "-"}, RecordFormat::kRaw, 320, 200},
      {{"--record", "a.webp"}, RecordFormat::kWebp, 320, 200},
      {{"--record", "a.webp", "--size", "640x480"}, RecordFormat::kWebp, 640, 480},
      {{"--record", "a.mp4"}, RecordFormat::kMp4, 1440, 1080},
      {{"--record", "a.webm", "--size", "7680x5760", "--quality", "63"}, RecordFormat::kWebm, 7680, 5760},
      {{"--record", "a.mkv", "--size", "321x241", "--output-fps", "59.94"}, RecordFormat::kMkv, 321, 241},
      {{"--record", "a.mp4", "--size", "320x200"}, RecordFormat::kMp4, 320, 200},
      {{"--record", "a.avif"}, RecordFormat::kAvif, 640, 480},
      {{"--record", "a.avif", "--view", "remaster"}, RecordFormat::kAvif, 1280, 960},
      {{"--record", "a.avif", "--quality", "0"}, RecordFormat::kAvif, 640, 480},
      {{"--record", "a.gif", "--size", "320x240"}, RecordFormat::kGif, 320, 240},
      {{"--record", "a.mp4", "--codec", "av1", "--size", "7680x5760", "--quality", "63"},
       RecordFormat::kMp4,
       7680,
       5760},
      {{"--record", "a.mp4", "--quality", "0"}, RecordFormat::kMp4, 1440, 1080},
      {{"--record", "a.mp4", "--size", "7680x4320", "--output-fps", "120"}, RecordFormat::kMp4, 7680, 4320},
      {{"--record", "a.webp", "--output-fps", "0.001"}, RecordFormat::kWebp, 320, 200},
  };
  for (const Accepted& c : kAccepted) {
    SCOPED_TRACE(Joined(c.arguments));
    const CommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
    const auto& options = std::get<Options>(parsed.result);
    EXPECT_EQ(options.recordFormat, c.format);
    EXPECT_EQ(options.recordWidth, c.width);
    EXPECT_EQ(options.recordHeight, c.height);
  }
  const std::string size = "--size takes a size from 320x240 to 7680x5760, or 320x200 for the bare screen, not ";
  const std::string rate = "--output-fps takes a rate from 0.001 to 1000 (pictures a second), not ";
  const std::string level =
      " pictures a second is past every H.264 level (at most 16711680 macroblocks a second); "
      "use a smaller --size, a lower rate or --codec av1";
  struct Refused {
    std::vector<std::string> arguments;
    std::string problem;
  };
  const Refused kRefused[] = {
      {{"--record", "a.mp4", "--size", "319x240"},
       "--size 319x240: the width must be a whole number from 320 to 7680, not '319'"},
      {{"--record", "a.mp4", "--size", "7682x5760"},
       "--size 7682x5760: the width must be a whole number from 320 to 7680, not '7682'"},
      {{"--record", "a.mp4", "--size", "320x239"},
       "--size 320x239: the height must be a whole number from 240 to 5760 (or 200 in 320x200, the bare screen), not "
       "'239'"},
      {{"--record", "a.mp4", "--size", "640"}, size + "'640'"},
      {{"--record", "a.mp4", "--size", "641x480"},
       "--size 641x480: a .mp4 or .webm picture needs an even width and height"},
      {{"--record", "-", "--size", "640x480"},
       "--size is for .gif, .webp, .avif and video recordings; a raw recording keeps the 320x200 screen"},
      {{"--record", "a.gif", "--output-fps", "60"}, "--output-fps is for .webp, .avif and video recordings"},
      {{"--record", "a.mp4", "--output-fps", "0"}, rate + "'0'"},
      // Below what the rate's thousandths hold.
      {{"--record", "a.mp4", "--output-fps", "0.0004"}, rate + "'0.0004'"},
      {{"--record", "a.mp4", "--output-fps", "1001"}, rate + "'1001'"},
      {{"--record", "a.mp4", "--quality", "52"}, "--quality for a .mp4 takes 0 (best) to 51, not 52"},
      // SVT-AV1's CRF starts at 1.
      {{"--record", "a.webm", "--quality", "0"}, "--quality for a .webm takes 1 (best) to 63, not 0"},
      {{"--record", "a.mp4", "--codec", "av1", "--quality", "0"},
       "--quality for a .mp4 in av1 takes 1 (best) to 63, not 0"},
      {{"--record", "a.mp4", "--quality", "63"}, "--quality for a .mp4 takes 0 (best) to 51, not 63"},
      {{"--record", "a.webp", "--quality", "10"},
       "--quality is for .avif, .mp4 and .webm recordings; the others are lossless"},
      {{"--record", "a.webm", "--codec", "h264"}, "--codec is for .mp4 recordings"},
      {{"--record", "a.mp4", "--codec", "vp9"}, "--codec takes h264 or av1, not 'vp9'"},
      {{"--record", "a.mp4", "--size", "7680x5760"},
       "--size 7680x5760 is past every H.264 level (at most 139264 macroblocks, such as 7680x4320); use a smaller "
       "--size or --codec av1"},
      {{"--record", "a.mp4", "--size", "7680x4320", "--output-fps", "130"}, "--size 7680x4320 at 130" + level},
      {{"--record", "a.gif", "--gif-frames", "some"}, "--gif-frames takes real or all, not 'some'"},
      {{"--record", "a.mp4", "--gif-frames", "all"}, "--gif-frames is for .gif recordings"},
      {{"--size", "640x480"}, "--size needs --record"},
  };
  for (const Refused& c : kRefused) ExpectRefused(c.arguments, c.problem);
}

// The screensaver's window, as X screensavers spell it, and the hosts'
// options that go together.
TEST(ParseCommandLineTest, ScreensaverWindowAndTerminal) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::uint64_t> windowId;
    bool root;
    bool terminal;
    TerminalGraphics graphics = TerminalGraphics::kAuto;
  };
  const Case kCases[] = {
      {{"-window-id", "0x2a00007"}, 0x2a00007, false, false},
      {{"--window-id", "44040199", "--loop"}, 44040199, false, false},
      {{"-root"}, std::nullopt, true, false},
      {{"--root", "--window-id", "0X10"}, 16, true, false},
      {{"--terminal", "--loop", "--stats"}, std::nullopt, false, true},
      {{"--terminal", "--terminal-graphics", "sixel"}, std::nullopt, false, true, TerminalGraphics::kSixel},
      {{"--terminal", "--terminal-graphics", "cells"}, std::nullopt, false, true, TerminalGraphics::kCells},
      {{"--terminal", "--view", "remaster", "--widescreen", "--output-fps", "30"}, std::nullopt, false, true},
      {{}, std::nullopt, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Joined(c.arguments));
    const CommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
    const auto& options = std::get<Options>(parsed.result);
    EXPECT_EQ(options.windowId, c.windowId);
    EXPECT_EQ(options.root, c.root);
    EXPECT_EQ(options.terminal, c.terminal);
    EXPECT_EQ(options.terminalGraphics, c.graphics);
    EXPECT_EQ(options.Screensaver(), c.windowId.has_value() || c.root);
  }
}

}  // namespace
}  // namespace cloudplane

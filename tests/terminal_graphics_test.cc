// The terminal in pixels: the terminal's answers told from keys, the
// protocol chosen from them, the kitty and sixel streams decoded back to the
// picture, and whole runs on a model terminal that answers (or not) each
// question, directly and through tmux.
#include "tests/support/terminal_graphics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "host/terminal/graphics_choice.h"
#include "host/terminal/graphics_encoders.h"
#include "host/terminal/sixel_palette.h"
#include "host/terminal/terminal_replies.h"
#include "screen/picture_layout.h"
#include "tests/support/box_picture.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/frame_screen.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::GraphicsScreen;
using testing::ModelTerminal;
using testing::Picture;
using testing::TerminalAnswersModel;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Replies are facts about the terminal, never keys, even split by a read;
// anything else is a key.
TEST(TerminalRepliesTest, RepliesAreToldFromKeys) {
  struct Case {
    const char* name = nullptr;
    std::vector<std::string> reads;
    bool key = false;
    TerminalAnswers answers;
  };
  TerminalAnswers kitty;
  kitty.kittyGraphics = true;
  TerminalAnswers sixel;
  sixel.deviceAttributes = sixel.sixel = true;
  TerminalAnswers plain;
  plain.deviceAttributes = true;
  TerminalAnswers sizes;
  sizes.pixelWidth = 639;
  sizes.pixelHeight = 396;
  sizes.cellWidth = 9;
  sizes.cellHeight = 18;
  TerminalAnswers graphics;
  graphics.colourRegisters = 1024;
  graphics.sixelMaxWidth = 480;
  graphics.sixelMaxHeight = 312;
  const Case kCases[] = {
      {"kitty accepts", {"\x1b_Gi=31;OK\x1b\\"}, false, kitty},
      {"kitty refuses", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\"}, false, {}},
      {"another image's answer", {"\x1b_Gi=7;OK\x1b\\"}, false, {}},
      {"sixel in the attributes", {"\x1b[?63;1;2;4;6;9c"}, false, sixel},
      {"4 as the class is not sixel", {"\x1b[?4;1c"}, false, plain},
      {"sizes", {"\x1b[4;396;639t\x1b[6;18;9t"}, false, sizes},
      {"graphics attributes", {"\x1b[?1;0;1024S\x1b[?2;0;480;312S"}, false, graphics},
      {"split by a read", {"\x1b[?62;", "4c"}, false, sixel},
      {"a letter", {"x"}, true, {}},
      {"an arrow", {"\x1b[A"}, true, {}},
      {"a reply and a key", {"\x1b[?62;4cq"}, true, sixel},
      {"Alt and a key", {"\x1bq"}, true, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalReplies replies;
    bool key = false;
    for (const std::string& read : c.reads) key = replies.Feed(read) || key;
    EXPECT_EQ(key, c.key);
    EXPECT_FALSE(replies.Holding());
    const TerminalAnswers& a = replies.Answers();
    EXPECT_EQ(a.kittyGraphics, c.answers.kittyGraphics);
    EXPECT_EQ(a.deviceAttributes, c.answers.deviceAttributes);
    EXPECT_EQ(a.sixel, c.answers.sixel);
    EXPECT_EQ(a.pixelWidth, c.answers.pixelWidth);
    EXPECT_EQ(a.pixelHeight, c.answers.pixelHeight);
    EXPECT_EQ(a.cellWidth, c.answers.cellWidth);
    EXPECT_EQ(a.cellHeight, c.answers.cellHeight);
    EXPECT_EQ(a.colourRegisters, c.answers.colourRegisters);
    EXPECT_EQ(a.sixelMaxWidth, c.answers.sixelMaxWidth);
    EXPECT_EQ(a.sixelMaxHeight, c.answers.sixelMaxHeight);
  }
  // A lone Escape is held, then let go as the key it is.
  TerminalReplies replies;
  EXPECT_FALSE(replies.Feed("\x1b"));
  EXPECT_TRUE(replies.Flush());
}

TEST(GraphicsChoiceTest, ProtocolFromTheAnswers) {
  TerminalAnswers none;
  TerminalAnswers plain;
  plain.deviceAttributes = true;
  TerminalAnswers sixel = plain;
  sixel.sixel = true;
  TerminalAnswers both = sixel;
  both.kittyGraphics = true;
  struct Case {
    const char* name = nullptr;
    TerminalGraphics asked = TerminalGraphics::kAuto;
    TerminalAnswers answers;
    bool tmux = false;
    GraphicsProtocol protocol = GraphicsProtocol::kCells;
    bool hint = false;
  };
  const Case kCases[] = {
      {"kitty first", TerminalGraphics::kAuto, both, false, GraphicsProtocol::kKitty, false},
      {"sixel", TerminalGraphics::kAuto, sixel, false, GraphicsProtocol::kSixel, false},
      {"neither", TerminalGraphics::kAuto, plain, false, GraphicsProtocol::kCells, false},
      {"no answer", TerminalGraphics::kAuto, none, false, GraphicsProtocol::kCells, false},
      {"no answer through tmux", TerminalGraphics::kAuto, none, true, GraphicsProtocol::kCells, true},
      {"tmux around a plain terminal", TerminalGraphics::kAuto, plain, true, GraphicsProtocol::kCells, false},
      {"sixel asked for", TerminalGraphics::kSixel, none, false, GraphicsProtocol::kSixel, false},
      {"kitty asked for", TerminalGraphics::kKitty, sixel, true, GraphicsProtocol::kKitty, false},
      {"cells asked for", TerminalGraphics::kCells, both, false, GraphicsProtocol::kCells, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const GraphicsChoice choice = ChooseGraphics(c.asked, c.answers, c.tmux);
    EXPECT_EQ(choice.protocol, c.protocol);
    EXPECT_EQ(choice.passthroughHint, c.hint);
  }
}

// A small picture of a few colours, 7 rows (one sixel band and a part).
std::vector<std::uint32_t> Fixture(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = x < 10 ? 0x000000 : (x + y) % 3 == 0 ? 0x2A2A9E : y == 6 ? 0xFFFFFF : 0x8C8CB0;
      pixels[static_cast<std::size_t>(y * width + x)] = colour;
    }
  }
  return pixels;
}

// Decoded, the streams give back the picture: kitty exactly, sixel within
// its percent colours; inside tmux the same through the passthrough.
TEST(GraphicsEncodersTest, StreamsDecodeToThePicture) {
  constexpr int kWidth = 23;
  constexpr int kHeight = 7;
  const std::vector<std::uint32_t> picture = Fixture(kWidth, kHeight);
  for (const bool tmux : {false, true}) {
    SCOPED_TRACE(tmux ? "inside tmux" : "direct");
    std::string kittyBytes;
    KittyEncoder kitty;
    kitty.Encode(picture.data(), kWidth, kHeight, kWidth, tmux, kittyBytes);
    KittyEncoder::Delete(tmux, kittyBytes);
    GraphicsScreen kittyScreen(3, 1, 8, 8);
    ASSERT_TRUE(kittyScreen.Feed(kittyBytes));
    EXPECT_EQ(kittyScreen.KittyPictures(), 1);
    EXPECT_EQ(kittyScreen.KittyDeletes(), 1);
    std::string sixelBytes;
    ASSERT_TRUE(EncodeSixel(picture.data(), kWidth, kHeight, kWidth, tmux, sixelBytes));
    GraphicsScreen sixelScreen(3, 1, 8, 8);
    ASSERT_TRUE(sixelScreen.Feed(sixelBytes));
    EXPECT_EQ(sixelScreen.SixelPictures(), 1);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t expected = picture[static_cast<std::size_t>(y * kWidth + x)];
        ASSERT_EQ(kittyScreen.Pixels().At(x, y), expected) << x << "," << y;
        ASSERT_LE(testing::ChannelDifference(sixelScreen.Pixels().At(x, y), expected), 1) << x << "," << y;
      }
    }
    // Past the picture nothing is painted.
    EXPECT_EQ(sixelScreen.Pixels().At(kWidth, 0), testing::kUnpainted);
  }
}

// A sixel's runs are counted, not repeated; more colours than registers are
// refused, writing nothing.
TEST(GraphicsEncodersTest, SixelRunsAndItsColourLimit) {
  const std::vector<std::uint32_t> flat(200 * 6, 0x336699);
  std::string bytes;
  ASSERT_TRUE(EncodeSixel(flat.data(), 200, 6, 200, false, bytes));
  EXPECT_NE(bytes.find("!200~"), std::string::npos) << bytes;
  EXPECT_LT(bytes.size(), 60u);
  std::vector<std::uint32_t> many(300);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint32_t>(i * 0x010101);
  std::string refused;
  EXPECT_FALSE(EncodeSixel(many.data(), 300, 1, 300, false, refused));
  EXPECT_TRUE(refused.empty());
}

// A picture of thousands of colours along the plane's ramp, with the
// renderer's dither in it: the palette has at most 256 entries, keeps each
// pixel within a few levels of its colour, and holds still for the next
// picture, whose colours are a little different.
TEST(SixelPaletteTest, FewColoursCloseToThePictureAndKept) {
  const auto ramp = [](int shift) {
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < 6000; ++i) {
      const int t = (i * 7 + shift) % 6000;
      const int noise = (i * 31 % 5) - 2;
      const auto channel = [&](int from, int to) {
        return static_cast<std::uint32_t>(std::clamp(from + (to - from) * t / 5999 + noise, 0, 255));
      };
      pixels.push_back(channel(40, 170) << 16 | channel(40, 170) << 8 | channel(150, 200));
    }
    return pixels;
  };
  const std::vector<std::uint32_t> first = ramp(0);
  SixelPalette palette;
  palette.Choose(first.data(), first.size());
  ASSERT_TRUE(palette.Chosen());
  EXPECT_LE(palette.Entries().size(), 256u);
  const std::vector<std::uint32_t> entries = palette.Entries();
  for (const std::vector<std::uint32_t>& picture : {first, ramp(1234)}) {
    std::vector<std::uint32_t> reduced = picture;
    palette.Reduce(reduced.data(), reduced.size());
    int worst = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
      worst = std::max(worst, testing::ChannelDifference(reduced[i], picture[i]));
      ASSERT_NE(std::find(entries.begin(), entries.end(), reduced[i]), entries.end());
    }
    EXPECT_LE(worst, 8);
    std::string bytes;
    EXPECT_TRUE(EncodeSixel(reduced.data(), 100, 60, 100, false, bytes));
  }
  EXPECT_EQ(palette.Entries(), entries);
}

// The FrameCounter whose screen, in real pixels at the canvas's size (the
// top `pictureHeight` rows; black below), the canvas shows, each channel
// within `slack`; nullopt if none of the first `frames` does.
std::optional<std::int32_t> FrameInPixels(const Picture& canvas, int pictureHeight, int slack, int frames) {
  for (std::int32_t counter = kFirstFrame; counter < kFirstFrame + frames; ++counter) {
    const std::vector<std::uint32_t> expected =
        testing::NearestPicture(testing::FrameScreen(counter), canvas.width, pictureHeight);
    bool same = true;
    for (int y = 0; y < canvas.height && same; ++y) {
      for (int x = 0; x < canvas.width && same; ++x) {
        const std::uint32_t want = y < pictureHeight ? expected[static_cast<std::size_t>(y * canvas.width + x)] : 0u;
        same = canvas.At(x, y) != testing::kUnpainted && testing::ChannelDifference(canvas.At(x, y), want) <= slack;
      }
    }
    if (same) return counter;
  }
  return std::nullopt;
}

struct TerminalRun {
  std::string seen;
  testing::ProcessResult result;
};

// The program on a pseudo-terminal of 80x24 cells (640x384 pixels in the
// window size ioctl unless `ioctlPixels` is false) that `answers` plays,
// until two frames are drawn; then a key ends it.
TerminalRun RunOnModel(const TerminalAnswersModel& answers, const std::vector<std::string>& args,
                       bool ioctlPixels = true) {
  TerminalRun run;
  testing::ChildProcess child;
  const int terminal = child.OpenTerminal(true);
  if (terminal < 0) return run;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  size.ws_xpixel = ioctlPixels ? 640 : 0;
  size.ws_ypixel = ioctlPixels ? 384 : 0;
  ioctl(terminal, TIOCSWINSZ, &size);
  termios modes{};
  tcgetattr(terminal, &modes);
  modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
  tcsetattr(terminal, TCSANOW, &modes);
  std::vector<std::string> argv = {testing::CloudplaneBinary(), "--terminal", "--stats"};
  argv.insert(argv.end(), args.begin(), args.end());
  if (!child.Start(argv, {"TERM=xterm-256color", "COLORTERM=truecolor", "TMUX"})) return run;
  ModelTerminal model(terminal, answers);
  model.Pump([&] { return Count(model.Seen(), "\x1b[?2026l") >= 3; });
  const ssize_t written = write(terminal, "x", 1);
  (void)written;
  model.Pump([] { return false; });
  run.seen = model.Seen();
  run.result = child.Wait(60);
  return run;
}

// The protocol each model terminal gets, as --stats tells it and as the
// bytes show it: kitty where the query is accepted, sixel where the
// attributes list it, else cells; no answer at all costs a moment only.
// Every frame is one synchronized update; kitty's picture is one image
// replaced in place and deleted at the end.
TEST(TerminalGraphicsTest, ProtocolChosenByAskingTheTerminal) {
  struct Case {
    const char* name = nullptr;
    TerminalAnswersModel answers;
    std::vector<std::string> args;
    bool ioctlPixels = true;
    const char* says = nullptr;
  };
  const Case kCases[] = {
      {"kitty", {false, true, true}, {}, true, "; kitty graphics at 640x384 pixels in 80x24 cells"},
      {"sixel", {false, false, true}, {}, true, "; sixel at 640x368 pixels in 80x24 cells"},
      {"neither", {}, {}, true, "; cells in 80x24 cells"},
      {"silent", {true}, {}, true, "; cells in 80x24 cells"},
      {"silent, sixel asked for", {true}, {"--terminal-graphics", "sixel"}, true, "; sixel at 640x368 pixels"},
      {"kitty asked to be left", {false, true, true}, {"--terminal-graphics", "cells"}, true, "; cells in 80x24"},
      {"pixels only told", {false, true, false, 800, 480}, {}, false, "; kitty graphics at 800x480 pixels"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--fps", "8"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TerminalRun run = RunOnModel(c.answers, args, c.ioctlPixels);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_NE(run.result.err.find(c.says), std::string::npos) << run.result.err;
    // The leaving of the screen ends one more update than the frames began.
    EXPECT_EQ(Count(run.seen, "\x1b[?2026h") + 1, Count(run.seen, "\x1b[?2026l"));
    const bool kitty = std::string(c.says).find("kitty") != std::string::npos;
    const bool sixel = std::string(c.says).find("sixel") != std::string::npos;
    EXPECT_EQ(run.seen.find("\x1b_Ga=T") != std::string::npos, kitty);
    EXPECT_EQ(run.seen.find("\x1bP0;1;0q") != std::string::npos, sixel);
    if (!kitty && !sixel) continue;
    const int width = c.ioctlPixels ? 640 : 800;
    const int height = c.ioctlPixels ? 384 : 480;
    GraphicsScreen screen(80, 24, width / 80, height / 24);
    // The flight's part: from the alternate screen to the leaving of it.
    const auto on = run.seen.find("\x1b[?1049h");
    const auto off = run.seen.rfind("\x1b[?1049l");
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(off, std::string::npos);
    ASSERT_TRUE(screen.Feed(run.seen.substr(on, off - on)));
    if (kitty) {
      EXPECT_GE(screen.KittyPictures(), 2);
      EXPECT_EQ(screen.KittyIds(), std::vector<std::string>(screen.KittyIds().size(), "i=1,p=1"));
      EXPECT_EQ(screen.KittyDeletes(), 1);
    } else {
      EXPECT_GE(screen.SixelPictures(), 2);
    }
    // Sixel keeps off the last row.
    const int pictureHeight = sixel ? height - height / 24 : height;
    EXPECT_TRUE(FrameInPixels(screen.Pixels(), pictureHeight, sixel ? 1 : 0, 60))
        << "the pixels show none of the first frames";
  }
}

// The remastered view in pixels, in kitty's full colours and in sixel's
// palette: widescreen, the band across the whole width from the picture's
// top, black below it; filled, the plane down to the picture's last row.
TEST(TerminalGraphicsTest, RemasteredViewInPixels) {
  struct Case {
    const char* name = nullptr;
    TerminalAnswersModel answers;
    const char* framing = nullptr;
    int height = 0;  // of the picture
  };
  const Case kCases[] = {
      {"kitty, widescreen", {false, true, true}, "--widescreen", 384},
      {"sixel, widescreen", {false, false, true}, "--widescreen", 368},
      {"kitty, filled and endless", {false, true, true}, "--fill", 384},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const bool fill = std::string(c.framing) == "--fill";
    std::vector<std::string> args = {"--view", "remaster", c.framing, "--output-fps", "10"};
    if (fill) args.emplace_back("--endless");
    const TerminalRun run = RunOnModel(c.answers, args);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_NE(run.result.err.find("remastered pictures shown"), std::string::npos) << run.result.err;
    const auto on = run.seen.find("\x1b[?1049h");
    ASSERT_NE(on, std::string::npos);
    GraphicsScreen screen(80, 24, 8, 16);
    ASSERT_TRUE(screen.Feed(run.seen.substr(on)));
    ASSERT_GE(screen.KittyPictures() + screen.SixelPictures(), 2);
    const Picture& pixels = screen.Pixels();
    const PictureRect fit = FitPicture(640, c.height);
    // The band's rows: the classic 96 of 200, at the picture's scale.
    const int bandEnd = fill ? c.height : fit.y + fit.height * 96 / 200;
    for (const int y : {fit.y, fit.y + 40, bandEnd - 2}) {
      for (const int x : {0, 320, 639}) {
        const std::uint32_t pixel = pixels.At(x, y);
        EXPECT_GT(pixel & 0xFF, (pixel >> 16) & 0xFF) << "not the plane's blue at " << x << "," << y;
      }
    }
    if (!fill) {
      for (const int y : {bandEnd + 2, c.height - 1}) EXPECT_EQ(pixels.At(320, y), 0u) << y;
    }
  }
}

// tmux between the program and a terminal with the kitty graphics protocol
// (played by the test): with allow-passthrough on, the questions and the
// pictures pass through it; with it off, cells, and one line at the end
// says how to let them through.
TEST(TerminalGraphicsTest, InsideTmuxWithAndWithoutPassthrough) {
  if (testing::RunProcess({"/usr/bin/env", "tmux", "-V"}).exitCode != 0) GTEST_SKIP() << "tmux is not installed";
  for (const bool passthrough : {true, false}) {
    SCOPED_TRACE(passthrough ? "passthrough on" : "passthrough off");
    testing::TempDir dir;
    {
      std::FILE* config = std::fopen((dir / "tmux.conf").c_str(), "w");
      ASSERT_NE(config, nullptr);
      std::fprintf(config, "set -g allow-passthrough %s\n", passthrough ? "on" : "off");
      std::fclose(config);
    }
    const std::string socket = "cloudplane-graphics-" + std::to_string(getpid()) + (passthrough ? "-on" : "-off");
    // The flight starts once tmux is attached to the model terminal (the
    // test types a line when tmux has drawn), so its questions reach it.
    const std::string program = "read go; env TERM=xterm-256color COLORTERM=truecolor " +
                                testing::CloudplaneBinary() + " --terminal --fps 8 --stats 2> " + (dir / "err") +
                                "; echo $? > " + (dir / "status");
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    size.ws_xpixel = 640;
    size.ws_ypixel = 384;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      unsetenv("TMUX");
      execlp("tmux", "tmux", "-L", socket.c_str(), "-f", (dir / "tmux.conf").c_str(), "new-session", program.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    ModelTerminal model(terminal, {false, true, true});
    // tmux's own screen: its status line is drawn once it is attached.
    ASSERT_TRUE(model.Pump([&] { return model.Seen().find("[cloudplane") != std::string::npos ||
                                        model.Seen().find("\x1b[?1049h") != std::string::npos; }))
        << "tmux never drew";
    ASSERT_EQ(write(terminal, "\r", 1), 1);
    const bool drawn = model.Pump(
        [&] { return passthrough ? Count(model.Seen(), "\x1b_Ga=T") >= 2 : Count(model.Seen(), "\u2580") > 100; });
    EXPECT_TRUE(drawn) << "no flight drawn";
    const ssize_t written = write(terminal, "x", 1);
    (void)written;
    EXPECT_TRUE(model.Pump([&] { return !testing::ReadFile(dir / "status").empty(); }));
    testing::RunProcess({"/usr/bin/env", "tmux", "-L", socket, "kill-server"});
    close(terminal);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(testing::ReadFile(dir / "status"), "0\n");
    const std::string err = testing::ReadFile(dir / "err");
    if (passthrough) {
      EXPECT_NE(err.find("; kitty graphics at 640x368 pixels in 80x23 cells"), std::string::npos) << err;
      EXPECT_EQ(err.find("allow-passthrough"), std::string::npos) << err;
      GraphicsScreen screen(80, 24, 8, 16);
      // The first picture: its chunks up to the last (m=0).
      const std::string& seen = model.Seen();
      const auto first = seen.find("\x1b_Ga=T");
      const auto last = seen.find("m=0;", first);
      ASSERT_NE(last, std::string::npos);
      ASSERT_TRUE(screen.Feed(seen.substr(first, seen.find("\x1b\\", last) + 2 - first)));
      EXPECT_EQ(screen.KittyPictures(), 1);
    } else {
      EXPECT_NE(err.find("; cells in 80x23 cells"), std::string::npos) << err;
      EXPECT_EQ(Count(err,
                      "cloudplane: inside tmux the terminal's own pixels (sixel, kitty graphics) pass only "
                      "with passthrough: tmux set -g allow-passthrough on\n"),
                1u)
          << err;
      EXPECT_EQ(model.Seen().find("\x1b_G"), std::string::npos) << "graphics reached the terminal";
    }
  }
}

}  // namespace
}  // namespace cloudplane

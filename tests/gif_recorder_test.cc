// The GIF recording: decoded with giflib, image by image, against the
// screens of the same run emulated in-process, with the delays that make it
// play in real time.
#include "host/capture/gif/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "driver/demo.h"
#include "host/capture/gif/gif_frames.h"
#include "tests/support/capture_support.h"
#include "tests/support/gif_memory.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::RunInProcess;
using testing::TempDir;

using testing::GifPtr;

// The whole file decoded by giflib; fails the test if it doesn't decode.
GifPtr Slurp(const std::string& bytes) {
  int error = 0;
  GifPtr gif = testing::DecodeGif(bytes, error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  return gif;
}

// Plays a decoded GIF onto a canvas, one image at a time, the way a viewer
// does with "do not dispose": each image's rectangle is drawn over the
// canvas, its transparent pixels leaving what was there.
class GifPlayer {
 public:
  explicit GifPlayer(GifFileType* gif) : gif_(gif), canvas_(static_cast<std::size_t>(gif->SWidth * gif->SHeight), -1) {}

  // Draws image `image` and returns its delay in centiseconds.
  int Play(int image) {
    const SavedImage& saved = gif_->SavedImages[image];
    const GifImageDesc& desc = saved.ImageDesc;
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif_, image, &control), GIF_OK);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    EXPECT_EQ(desc.ColorMap, nullptr);
    EXPECT_TRUE(desc.Left >= 0 && desc.Top >= 0 && desc.Left + desc.Width <= gif_->SWidth &&
                desc.Top + desc.Height <= gif_->SHeight);
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int code = saved.RasterBits[y * desc.Width + x];
        if (code == control.TransparentColor) continue;
        canvas_[static_cast<std::size_t>((desc.Top + y) * gif_->SWidth + desc.Left + x)] = code;
      }
    }
    return control.DelayTime;
  }

  // Every canvas pixel has been drawn, in the colour of the screen's (or of
  // a picture of the canvas's size).
  template <typename Indices>
  ::testing::AssertionResult Shows(const Indices& screen, const Palette8& palette) const {
    const ColorMapObject* map = gif_->SColorMap;
    if (map == nullptr) return ::testing::AssertionFailure() << "no global colour table";
    for (std::size_t i = 0; i < canvas_.size(); ++i) {
      const Rgb8 want = palette[screen[i]];
      if (canvas_[i] < 0) return ::testing::AssertionFailure() << "pixel " << i << " never drawn";
      const GifColorType got = map->Colors[canvas_[i]];
      if (got.Red != want.red || got.Green != want.green || got.Blue != want.blue) {
        const auto width = static_cast<std::size_t>(gif_->SWidth);
        return ::testing::AssertionFailure() << "pixel (" << i % width << ", " << i / width << ")";
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  GifFileType* gif_;
  std::vector<int> canvas_;
};

bool LoopsForever(const GifFileType* gif) {
  const SavedImage& first = gif->SavedImages[0];
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& app = first.ExtensionBlocks[i];
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
        std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3) {
      return data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
  }
  return false;
}

// The screens of a run ended after `frames` frames (testing::kWholeRun:
// not ended), by frame.
std::vector<IndexedScreen> RunScreens(int frames, Palette8& palette) {
  std::vector<IndexedScreen> screens;
  RunInProcess(frames, [&](int, const VirtualPc& pc) {
    palette = ExpandDac(pc.Dac());
    IndexedScreen& screen = screens.emplace_back();
    std::copy_n(pc.Video().begin(), screen.size(), screen.begin());
  });
  return screens;
}

// Centiseconds from the start of the run to frame k, rounded, at the VGA's
// 25,175,000 / 359,200 Hz.
int RunningCentiseconds(int k) {
  return static_cast<int>((std::int64_t{k} * 359200 * 100 * 2 + 25175000) / (2 * std::int64_t{25175000}));
}

// The recording decodes to exactly the screens it keeps of the run: with
// `allFrames` every screen at 2 cs, else every second one and the last,
// delayed by the rounded running times (at least 2 cs).
void ExpectGifShowsRun(const std::string& bytes, const std::vector<IndexedScreen>& screens, const Palette8& palette,
                       bool allFrames) {
  std::vector<int> kept;
  for (int k = 0; k < static_cast<int>(screens.size()); ++k) {
    if (allFrames || k % 2 == 0 || k + 1 == static_cast<int>(screens.size())) kept.push_back(k);
  }
  GifPtr gif = Slurp(bytes);
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->SWidth, kScreenWidth);
  EXPECT_EQ(gif->SHeight, kScreenHeight);
  EXPECT_TRUE(LoopsForever(gif.get()));
  ASSERT_EQ(gif->ImageCount, static_cast<int>(kept.size()));
  GifPlayer player(gif.get());
  int total = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const int delay = player.Play(static_cast<int>(i));
    const int end = i + 1 < kept.size() ? kept[i + 1] : static_cast<int>(screens.size());
    const int expected = allFrames ? 2 : std::max(2, RunningCentiseconds(end) - RunningCentiseconds(kept[i]));
    EXPECT_EQ(delay, expected) << "image " << i;
    total += delay;
    const auto shows = player.Shows(screens[static_cast<std::size_t>(kept[i])], palette);
    ASSERT_TRUE(shows) << "frame " << kept[i];
  }
  if (!allFrames && screens.size() == kFrameCount) {
    // 43.53 s, as long as the run (the last image's 2 cs floor adds one).
    EXPECT_EQ(total, RunningCentiseconds(kFrameCount) + 1);
  }
}

TEST(GifRecordingTest, HeadlessRunDecodesToTheScreensItKeeps) {
  struct Case {
    const char* name = nullptr;
    std::vector<std::string> arguments;
    std::optional<std::string> input;  // standard input: a key typed ahead, or none
    int frames = 0;
    bool allFrames = false;
  };
  const Case kCases[] = {
      {"whole run in real time", {}, std::nullopt, testing::kWholeRun, false},
      {"key typed ahead, every frame", {"--gif-frames", "all"}, "x", 1, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> argv = {testing::CloudplaneBinary(), "--headless", "--record", dir / "run.gif"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto result = testing::RunProcess(argv, c.input);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // No progress bar when stderr is not a terminal.
    EXPECT_EQ(result.err, "Generating map...\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.gif"});
    Palette8 palette{};
    const std::vector<IndexedScreen> screens = RunScreens(c.frames, palette);
    const std::string bytes = testing::ReadFile(dir / "run.gif");
    ExpectGifShowsRun(bytes, screens, palette, c.allFrames);
    // At most 0.97 of the 2,952,913 bytes gifsicle -O3 makes of it.
    if (c.frames == testing::kWholeRun) {
      EXPECT_LE(bytes.size(), 2'864'325u);
    }
  }
}

// A recording made in-process with the given number of threads, ended by a
// key after `frames` frames.
std::string RecordInProcess(int threads, int frames, const std::string& path, GifTiming timing) {
  GifRecorder recorder(threads, timing, RefreshRateOf(Options{}));
  std::string error;
  EXPECT_TRUE(recorder.Open(path, error)) << error;
  RunInProcess(frames, [](int, const VirtualPc&) {}, {&recorder});
  recorder.Finish(true);
  EXPECT_EQ(recorder.Error(), "");
  return testing::ReadFile(path);
}

// The ring of screens wraps many times over; an odd and an even count of
// frames (the last frame shown is kept either way), and every frame kept.
TEST(GifRecordingTest, SameFileWhateverTheThreadCount) {
  struct Case {
    int frames;
    GifTiming timing;
  };
  constexpr Case kCases[] = {{401, GifTiming::kRealTime}, {402, GifTiming::kRealTime}, {150, GifTiming::kEveryFrame}};
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.frames);
    const std::string single = RecordInProcess(1, c.frames, dir / "single.gif", c.timing);
    Palette8 palette{};
    ExpectGifShowsRun(single, RunScreens(c.frames, palette), palette, c.timing == GifTiming::kEveryFrame);
    for (const int threads : {2, 5, 16}) {
      SCOPED_TRACE(threads);
      EXPECT_TRUE(RecordInProcess(threads, c.frames, dir / "multi.gif", c.timing) == single);
    }
  }
}

// At --size each frame is the screen presented 4:3, by whole rows and
// columns: each pixel of the 4:3 rectangle the screen pixel it falls in
// (320x240: every 5 rows become 6), black around it.
TEST(GifRecordingTest, SizedRecordingScalesByWholeRowsAndColumns) {
  struct Case {
    int width;
    int height;
  };
  constexpr Case kCases[] = {{320, 240}, {640, 480}, {1000, 600}};
  constexpr int kFrames = 6;
  Palette8 palette{};
  const std::vector<IndexedScreen> screens = RunScreens(kFrames, palette);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TempDir dir;
    GifRecorder recorder(4, GifTiming::kEveryFrame, RefreshRateOf(Options{}), c.width, c.height);
    std::string error;
    ASSERT_TRUE(recorder.Open(dir / "run.gif", error)) << error;
    RunInProcess(kFrames, [](int, const VirtualPc&) {}, {&recorder});
    recorder.Finish(true);
    ASSERT_EQ(recorder.Error(), "");
    GifPtr gif = Slurp(testing::ReadFile(dir / "run.gif"));
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->SWidth, c.width);
    EXPECT_EQ(gif->SHeight, c.height);
    ASSERT_EQ(gif->ImageCount, kFrames);
    // The 4:3 rectangle: the height fills when the size is wider than 4:3.
    const int shownHeight = std::min(c.height, c.width * 3 / 4);
    const int shownWidth = shownHeight * 4 / 3;
    const int left = (c.width - shownWidth) / 2;
    const int top = (c.height - shownHeight) / 2;
    GifPlayer player(gif.get());
    for (int k = 0; k < kFrames; ++k) {
      player.Play(k);
      std::vector<std::uint8_t> expected(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 0);
      for (int y = 0; y < shownHeight; ++y) {
        for (int x = 0; x < shownWidth; ++x) {
          expected[static_cast<std::size_t>((top + y) * c.width + left + x)] =
              screens[static_cast<std::size_t>(k)][static_cast<std::size_t>(
                  (y * kScreenHeight / shownHeight) * kScreenWidth + x * kScreenWidth / shownWidth)];
        }
      }
      ASSERT_TRUE(player.Shows(expected, palette)) << "frame " << k;
    }
  }
}

// Screens far from the program's: random pixels, scattered unchanged
// pixels, an unchanged screen, and a palette with no colour to spare.
TEST(GifRecordingTest, RoundTripsArbitraryScreens) {
  struct Case {
    const char* name;
    bool distinctColours;  // 256 different colours: no spare entry
  };
  const Case kCases[] = {{"program's palette", false}, {"256 distinct colours", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    VirtualPc pc;
    pc.SetVideoMode(kModeGraphics);
    pc.OutPort(kDacWriteIndexPort, 0);
    for (int i = 0; i < 256; ++i) {
      const int value = c.distinctColours ? i : (i < 128 ? 0 : i / 8);
      pc.OutPort(kDacDataPort, static_cast<std::uint8_t>(value & 63));
      pc.OutPort(kDacDataPort, static_cast<std::uint8_t>(c.distinctColours ? i >> 6 : value));
      pc.OutPort(kDacDataPort, static_cast<std::uint8_t>(value & 63));
    }
    const Palette8 palette = ExpandDac(pc.Dac());
    const GifColours colours = GifColoursFor(palette);
    EXPECT_EQ(colours.transparent < 0, c.distinctColours);

    std::mt19937 random(7);
    std::vector<IndexedScreen> screens(5);
    for (std::size_t k = 0; k < screens.size(); ++k) {
      for (std::size_t i = 0; i < screens[k].size(); ++i) {
        const bool keep = k > 0 && random() % 3 != 0;
        screens[k][i] = keep ? screens[k - 1][i] : static_cast<std::uint8_t>(random());
      }
    }
    screens[3] = screens[2];  // nothing changed
    screens[4] = screens[3];
    std::fill_n(screens[4].begin() + 5000, 7, 9);  // a small change only

    std::string bytes = GifHeader(colours);
    for (std::size_t k = 0; k < screens.size(); ++k) {
      const GifImage image = CodeGifImage(colours, k == 0 ? nullptr : &screens[k - 1], screens[k]);
      bytes += GifControl(2, image.transparent);
      bytes += image.bytes;
    }
    bytes += kGifTrailer;
    GifPtr gif = Slurp(bytes);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->ImageCount, 5);
    EXPECT_EQ(gif->SavedImages[4].ImageDesc.Width * gif->SavedImages[4].ImageDesc.Height, 7);
    GifPlayer player(gif.get());
    for (std::size_t k = 0; k < screens.size(); ++k) {
      player.Play(static_cast<int>(k));
      EXPECT_TRUE(player.Shows(screens[k], palette)) << "frame " << k;
    }
  }
}

// Codes start at the fewest bits that hold the changed pixels' entries and
// one entry that none of them needs (to mark the unchanged pixels); an
// unchanged pixel whose entry doesn't fit is coded transparent.
TEST(GifRecordingTest, CodesStartAtTheFewestBitsTheChangesNeed) {
  struct Case {
    const char* name;
    std::vector<int> changedEntries;
    int bits;
  };
  const Case kCases[] = {
      {"two entries of four", {1, 2}, 2},
      {"fifteen entries of sixteen", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 4},
      {"sixteen entries: none left to mark", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 5},
      {"a high entry", {3, 40}, 6},
  };
  Palette8 palette{};
  RunInProcess(1, [&](int, const VirtualPc& pc) { palette = ExpandDac(pc.Dac()); });
  const GifColours colours = GifColoursFor(palette);
  std::array<std::uint8_t, 64> indexOf{};  // a palette index of each entry
  for (int i = 255; i >= 0; --i) indexOf[colours.codeOf[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(i);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Entry 44 everywhere, then every third pixel of a block changed, so
    // that unchanged pixels of entry 44 lie inside the image.
    IndexedScreen before{};
    before.fill(indexOf[44]);
    IndexedScreen after = before;
    for (int y = 10; y < 20; ++y) {
      for (int x = 50; x < 110; x += 3) {
        const int entry = c.changedEntries[static_cast<std::size_t>(x + y) % c.changedEntries.size()];
        after[static_cast<std::size_t>(y * kScreenWidth + x)] = indexOf[static_cast<std::size_t>(entry)];
      }
    }
    const GifImage first = CodeGifImage(colours, nullptr, before);
    const GifImage image = CodeGifImage(colours, &before, after);
    ASSERT_GT(image.bytes.size(), 10u);
    EXPECT_EQ(image.bytes[10], c.bits);  // after the image descriptor
    EXPECT_LT(image.transparent, 1 << c.bits);
    const std::string bytes = GifHeader(colours) + GifControl(2, first.transparent) + first.bytes +
                              GifControl(2, image.transparent) + image.bytes + kGifTrailer;
    GifPtr gif = Slurp(bytes);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->ImageCount, 2);
    GifPlayer player(gif.get());
    player.Play(0);
    player.Play(1);
    EXPECT_TRUE(player.Shows(after, palette));
  }
}

TEST(GifRecordingTest, ChangedRect) {
  struct Case {
    std::vector<int> changed;  // pixel offsets that differ
    ScreenRect rect;
  };
  const Case kCases[] = {
      {{}, ScreenRect{}},
      {{0}, ScreenRect{0, 0, 1, 1}},
      {{kScreenPixels - 1}, ScreenRect{319, 199, 1, 1}},
      {{5 * kScreenWidth + 300, 9 * kScreenWidth + 20}, ScreenRect{20, 5, 281, 5}},
      {{32, 95 * kScreenWidth + 287}, ScreenRect{32, 0, 256, 96}},
  };
  for (const Case& c : kCases) {
    IndexedScreen before{};
    IndexedScreen after{};
    for (const int offset : c.changed) after[static_cast<std::size_t>(offset)] = 200;
    EXPECT_EQ(ChangedRect(before, after), c.rect) << c.changed.size() << " changed";
  }
}

// The colour table holds each of the program palette's 45 colours once,
// then the spare entry, in 64 entries (codes start at 7 bits); every palette
// entry is coded as its colour's entry.
TEST(GifRecordingTest, ColourTableHoldsEachColourOnce) {
  Palette8 palette{};
  RunInProcess(1, [&](int, const VirtualPc& pc) { palette = ExpandDac(pc.Dac()); });
  const GifColours colours = GifColoursFor(palette);
  EXPECT_EQ(colours.bitsPerCode, 6);
  ASSERT_EQ(colours.table.size(), 64u);
  EXPECT_EQ(colours.transparent, 45);
  const std::set<std::tuple<int, int, int>> distinct = [&] {
    std::set<std::tuple<int, int, int>> set;
    for (const Rgb8& c : palette) set.emplace(c.red, c.green, c.blue);
    return set;
  }();
  EXPECT_EQ(distinct.size(), 45u);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    EXPECT_EQ(colours.table[colours.codeOf[i]], palette[i]) << "entry " << i;
    EXPECT_LT(colours.codeOf[i], 45) << "entry " << i;
  }
}

}  // namespace
}  // namespace cloudplane

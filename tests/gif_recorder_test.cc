// The GIF recording: decoded with giflib, frame by frame, against the
// screens of the same run emulated in-process.
#include "host/capture/gif/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>

#include "driver/demo.h"
#include "host/capture/gif/gif_frames.h"
#include "host/capture/png_image.h"
#include "tests/support/capture_support.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::RunInProcess;
using testing::TempDir;

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

struct MemoryReader {
  const std::string* bytes = nullptr;
  std::size_t at = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), reader->bytes->size() - reader->at);
  std::copy_n(reader->bytes->data() + reader->at, n, out);
  reader->at += n;
  return static_cast<int>(n);
}

// The whole file decoded by giflib; fails the test if it doesn't decode.
GifPtr Slurp(const std::string& bytes, MemoryReader& reader) {
  reader = MemoryReader{&bytes};
  int error = 0;
  GifPtr gif(DGifOpen(&reader, ReadMemory, &error));
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (gif == nullptr) return nullptr;
  EXPECT_EQ(DGifSlurp(gif.get()), GIF_OK) << GifErrorString(gif->Error);
  return gif;
}

// Plays a decoded GIF onto a canvas, one image at a time, the way a viewer
// does with "do not dispose": each image's rectangle is drawn over the
// canvas, its transparent pixels leaving what was there.
class GifPlayer {
 public:
  explicit GifPlayer(GifFileType* gif) : gif_(gif), canvas_(static_cast<std::size_t>(gif->SWidth * gif->SHeight), -1) {}

  void Play(int image) {
    const SavedImage& saved = gif_->SavedImages[image];
    const GifImageDesc& desc = saved.ImageDesc;
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif_, image, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, kGifDelayCentiseconds);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    ASSERT_EQ(desc.ColorMap, nullptr);
    ASSERT_GE(desc.Left, 0);
    ASSERT_GE(desc.Top, 0);
    ASSERT_LE(desc.Left + desc.Width, gif_->SWidth);
    ASSERT_LE(desc.Top + desc.Height, gif_->SHeight);
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int code = saved.RasterBits[y * desc.Width + x];
        if (code == control.TransparentColor) continue;
        canvas_[static_cast<std::size_t>((desc.Top + y) * gif_->SWidth + desc.Left + x)] = code;
      }
    }
  }

  // The global colour table is the screen's palette, and every canvas pixel
  // has been drawn in the colour of the screen's.
  ::testing::AssertionResult Shows(const VirtualPc& pc) const {
    const Palette8 palette = ExpandDac(pc.Dac());
    const ColorMapObject* map = gif_->SColorMap;
    if (map == nullptr || map->ColorCount != 256) return ::testing::AssertionFailure() << "no 256-entry colour table";
    for (int i = 0; i < 256; ++i) {
      const GifColorType got = map->Colors[i];
      const Rgb8 want = palette[static_cast<std::size_t>(i)];
      if (got.Red != want.red || got.Green != want.green || got.Blue != want.blue) {
        return ::testing::AssertionFailure() << "colour table entry " << i;
      }
    }
    for (std::size_t i = 0; i < canvas_.size(); ++i) {
      const Rgb8 want = palette[pc.Video()[i]];
      if (canvas_[i] < 0) return ::testing::AssertionFailure() << "pixel " << i << " never drawn";
      const GifColorType got = map->Colors[canvas_[i]];
      if (got.Red != want.red || got.Green != want.green || got.Blue != want.blue) {
        return ::testing::AssertionFailure() << "pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ")";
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

// The recording decodes to exactly the screen after every frame of the
// same run emulated in-process.
void ExpectGifShowsRun(const std::string& bytes, int frames) {
  MemoryReader reader;
  GifPtr gif = Slurp(bytes, reader);
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->SWidth, kScreenWidth);
  EXPECT_EQ(gif->SHeight, kScreenHeight);
  EXPECT_TRUE(LoopsForever(gif.get()));
  const int expected = frames == testing::kWholeRun ? kFrameCount : frames;
  ASSERT_EQ(gif->ImageCount, expected);
  GifPlayer player(gif.get());
  int shown = 0;
  bool failed = false;  // report the first frame that differs, not all after it
  RunInProcess(frames, [&](int frame, const VirtualPc& pc) {
    if (failed || frame >= gif->ImageCount) return;
    player.Play(frame);
    const auto shows = player.Shows(pc);
    failed = !shows;
    EXPECT_TRUE(shows) << "frame " << frame;
    ++shown;
  });
  EXPECT_EQ(shown, expected);
}

TEST(GifRecordingTest, HeadlessRunDecodesToEveryScreen) {
  struct Case {
    const char* name = nullptr;
    std::optional<std::string> input;  // standard input: a key typed ahead, or none
    int frames = 0;
  };
  const Case kCases[] = {{"whole run", std::nullopt, testing::kWholeRun}, {"key typed ahead", "x", 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto result =
        testing::RunProcess({testing::CloudplaneBinary(), "--headless", "--record", dir / "run.gif"}, c.input);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // No progress bar when stderr is not a terminal.
    EXPECT_EQ(result.err, "Generating map...\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.gif"});
    ExpectGifShowsRun(testing::ReadFile(dir / "run.gif"), c.frames);
  }
}

// A recording made in-process with the given number of threads, ended by a
// key after `frames` frames.
std::string RecordInProcess(int threads, int frames, const std::string& path) {
  GifRecorder recorder(threads);
  std::string error;
  EXPECT_TRUE(recorder.Open(path, error)) << error;
  RunInProcess(frames, [](int, const VirtualPc&) {}, {&recorder});
  recorder.Finish(true);
  EXPECT_EQ(recorder.Error(), "");
  EXPECT_EQ(recorder.FramesWritten(), frames);
  return testing::ReadFile(path);
}

TEST(GifRecordingTest, SameFileWhateverTheThreadCount) {
  TempDir dir;
  constexpr int kFrames = 400;  // the ring of screens wraps many times over
  const std::string single = RecordInProcess(1, kFrames, dir / "single.gif");
  ExpectGifShowsRun(single, kFrames);
  for (const int threads : {2, 5, 16}) {
    SCOPED_TRACE(threads);
    EXPECT_TRUE(RecordInProcess(threads, kFrames, dir / "multi.gif") == single);
  }
}

// Screens far from the program's: random pixels, scattered unchanged
// pixels, an unchanged screen, and a palette with no colour to spare.
TEST(GifRecordingTest, RoundTripsArbitraryScreens) {
  struct Case {
    const char* name;
    bool distinctColours;  // 256 different colours: no transparent entry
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
    const GifColours colours = GifColoursFor(ExpandDac(pc.Dac()));
    EXPECT_EQ(colours.transparent < 0, c.distinctColours);

    std::mt19937 random(7);
    std::vector<IndexedScreen> screens(5);
    for (std::size_t k = 0; k < screens.size(); ++k) {
      for (std::size_t i = 0; i < screens[k].size(); ++i) {
        const bool keep = k > 0 && random() % 3 != 0;
        screens[k][i] = keep ? screens[k - 1][i] : static_cast<std::uint8_t>(random());
      }
    }
    screens[3] = screens[2];                       // nothing changed
    std::fill_n(screens[4].begin() + 5000, 7, 9);  // a small change only
    std::copy(screens[3].begin(), screens[3].begin() + 5000, screens[4].begin());
    std::copy(screens[3].begin() + 5007, screens[3].end(), screens[4].begin() + 5007);

    std::string bytes = GifHeader(colours);
    for (std::size_t k = 0; k < screens.size(); ++k) {
      AppendGifFrame(colours, k == 0 ? nullptr : &screens[k - 1], screens[k], bytes);
    }
    bytes += kGifTrailer;
    MemoryReader reader;
    GifPtr gif = Slurp(bytes, reader);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->ImageCount, 5);
    EXPECT_EQ(gif->SavedImages[4].ImageDesc.Width * gif->SavedImages[4].ImageDesc.Height, 7);
    GifPlayer player(gif.get());
    for (std::size_t k = 0; k < screens.size(); ++k) {
      player.Play(static_cast<int>(k));
      pc.WriteVideo(0, screens[k].data(), screens[k].size());
      EXPECT_TRUE(player.Shows(pc)) << "frame " << k;
    }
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

// The colour table is the program's palette as it stands; each entry is coded
// as the first entry of its colour, and entry 1 (black like entry 0, never
// drawn) marks unchanged pixels.
TEST(GifRecordingTest, ColourTableIsTheProgramPalette) {
  Palette8 palette{};
  RunInProcess(1, [&](int, const VirtualPc& pc) { palette = ExpandDac(pc.Dac()); });
  const GifColours colours = GifColoursFor(palette);
  EXPECT_EQ(colours.bitsPerCode, 8);
  ASSERT_EQ(colours.table.size(), 256u);
  EXPECT_EQ(colours.transparent, 1);
  std::set<int> codes;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    EXPECT_EQ(colours.table[i], palette[i]) << "entry " << i;
    EXPECT_EQ(colours.table[colours.codeOf[i]], palette[i]) << "entry " << i;
    EXPECT_LE(colours.codeOf[i], i) << "entry " << i;
    codes.insert(colours.codeOf[i]);
  }
  EXPECT_EQ(codes.size(), 45u);
  EXPECT_EQ(codes.count(colours.transparent), 0u);
}

}  // namespace
}  // namespace cloudplane

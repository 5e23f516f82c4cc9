// Recordings made of pictures (.webp and the videos), decoded again with the
// libraries that wrote them: picture count, size, moments, and content
// against the emulated screens presented at the recording's size, exactly
// for the lossless formats; the lossy ones within a PSNR bound over the band
// of the plane, closer to their own frame than to any other, and far from a
// picture shifted by two pixels or shown at the wrong aspect.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/capture/pictures/picture_recorder.h"
#include "host/process/h264_levels.h"
#include "screen/frame_tracker.h"
#include "screen/screen_pixels.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_run.h"
#include "tests/support/decoded_video.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::TempDir;

constexpr double kVgaHz = 25175000.0 / 359200.0;

// The recordings start late in the run, where the flight is low and fast
// and frames a few apart differ clearly.
constexpr int kSkipped = 2950;
constexpr int kFrames = 12;

// Forwards the refreshes after the first `skipped` frames to a recorder.
class LateStart final : public PcObserver {
 public:
  LateStart(PcObserver& recorder, int skipped) : recorder_(recorder), skipped_(skipped) {}
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (tracker_.Refresh(pc, videoWritten) && tracker_.FramesShown() <= skipped_) return;
    if (tracker_.FramesShown() > skipped_) recorder_.OnRefresh(pc, videoWritten);
  }

 private:
  PcObserver& recorder_;
  int skipped_;
  FrameTracker tracker_;
};

// `picture` moved right by `pixels`, black coming in.
std::vector<std::uint32_t> Shifted(const std::vector<std::uint32_t>& picture, int width, int pixels) {
  std::vector<std::uint32_t> out(picture.size(), 0);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    if (static_cast<int>(i % static_cast<std::size_t>(width)) >= pixels)
      out[i] = picture[i - static_cast<std::size_t>(pixels)];
  }
  return out;
}

// The screen at 16:10 (square pixels), centred, nearest neighbour: the
// wrong aspect.
std::vector<std::uint32_t> SquarePixels(const VirtualPc& pc, int width, int height) {
  std::vector<std::uint32_t> screen(kScreenPixels);
  ScreenToXrgb(pc.Video(), pc.Dac(), screen.data());
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const int shownWidth = std::min(width, height * kScreenWidth / kScreenHeight);
  const int shownHeight = shownWidth * kScreenHeight / kScreenWidth;
  const int left = (width - shownWidth) / 2;
  const int top = (height - shownHeight) / 2;
  for (int y = 0; y < shownHeight; ++y) {
    for (int x = 0; x < shownWidth; ++x) {
      out[static_cast<std::size_t>((top + y) * width + left + x)] = screen[static_cast<std::size_t>(
          y * kScreenHeight / shownHeight * kScreenWidth + x * kScreenWidth / shownWidth)];
    }
  }
  return out;
}

TEST(PictureRecordingTest, DecodesToThePresentedScreensAtTheirMoments) {
  struct Case {
    const char* name = nullptr;
    RecordFormat format = RecordFormat::kNone;
    int width = 0;
    int height = 0;
    std::optional<double> outputFps;
    double minPsnr = 0;  // 99: exactly equal
    const char* codec = nullptr;
    const char* pixelFormat = nullptr;
    EncoderSettings settings{-1, 4, {}};
  };
  const Case kCases[] = {
      {"webp, bare screen", RecordFormat::kWebp, 320, 200, std::nullopt, 99, "webp", ""},
      {"webp at 400x300, 30 a second", RecordFormat::kWebp, 400, 300, 30, 99, "webp", ""},
      {"mkv at 640x480", RecordFormat::kMkv, 640, 480, std::nullopt, 99, "ffv1", "bgr0"},
      {"mp4 at 640x480", RecordFormat::kMp4, 640, 480, std::nullopt, 42, "h264", "yuv420p"},
      {"mp4 at 854x480, 60 a second", RecordFormat::kMp4, 854, 480, 60, 42, "h264", "yuv420p"},
      {"lossless mp4", RecordFormat::kMp4, 640, 480, std::nullopt, 99, "h264", "gbrp", {0, 4, {}}},
      {"mp4 in av1", RecordFormat::kMp4, 640, 480, std::nullopt, 42, "av1", "yuv420p10le", {-1, 4, "av1"}},
      {"webm at 640x480", RecordFormat::kWebm, 640, 480, std::nullopt, 42, "av1", "yuv420p10le"},
      {"avif at 640x480", RecordFormat::kAvif, 640, 480, std::nullopt, 40, "avif", "yuv420"},
      {"lossless avif, 30 a second", RecordFormat::kAvif, 400, 300, 30, 99, "avif", "yuv444", {0, 4, {}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "run";
    std::optional<Rate> output;
    if (c.outputFps) output = RateOf(*c.outputFps);
    PictureRecorder recorder(c.width, c.height, RefreshRateOf(Options{}), output);
    std::string error;
    ASSERT_TRUE(recorder.Open(c.format, path, c.settings, error)) << error;
    // Each recorded frame presented, and at the wrong aspect.
    const Presentation presentation(c.width, c.height);
    std::vector<std::uint32_t> screen(kScreenPixels);
    std::vector<std::vector<std::uint32_t>> presented;
    std::vector<std::vector<std::uint32_t>> squarePixels;
    LateStart late(recorder, kSkipped);
    testing::RunInProcess(kSkipped + kFrames,
                          [&](int k, const VirtualPc& pc) {
                            if (k < kSkipped) return;
                            ScreenToXrgb(pc.Video(), pc.Dac(), screen.data());
                            presentation.Present(screen.data(), presented.emplace_back(presentation.Pixels()).data());
                            squarePixels.push_back(SquarePixels(pc, c.width, c.height));
                          },
                          {&late});
    recorder.Finish(true);
    ASSERT_EQ(recorder.Error(), "");
    ASSERT_EQ(dir.Names(), std::vector<std::string>{"run"});

    const testing::DecodedVideo video = c.format == RecordFormat::kWebp   ? testing::DecodeWebp(path)
                                        : c.format == RecordFormat::kAvif ? testing::DecodeAvif(path)
                                                                          : testing::DecodeVideo(path);
    EXPECT_EQ(video.codec, c.codec);
    if (c.format != RecordFormat::kWebp) {
      EXPECT_EQ(video.pixelFormat, c.pixelFormat);
    }
    if (c.format == RecordFormat::kMp4) {
      // The index before the pictures: it plays while it downloads.
      const std::vector<std::string> boxes = testing::Mp4Boxes(path);
      const auto index = std::find(boxes.begin(), boxes.end(), "moov");
      EXPECT_LT(index, std::find(boxes.begin(), boxes.end(), "mdat"));
      EXPECT_NE(index, boxes.end());
    }
    EXPECT_EQ(video.width, c.width);
    EXPECT_EQ(video.height, c.height);
    if (c.format == RecordFormat::kWebp) {
      EXPECT_EQ(video.loopCount, 0);  // forever
    }
    // Picture n is shown from n / rate on; the frame it shows is the one on
    // the screen at that moment.
    const double rate = c.outputFps.value_or(kVgaHz);
    const int expected = static_cast<int>(std::ceil(kFrames * rate / kVgaHz - 1e-9));
    ASSERT_EQ(static_cast<int>(video.pictures.size()), expected);
    // WebM and WebP keep milliseconds.
    const double tolerance = c.format == RecordFormat::kMp4 || c.format == RecordFormat::kAvif ? 1e-6 : 0.0005;
    if (c.format == RecordFormat::kMp4 && !c.outputFps) {
      EXPECT_EQ(video.frameRateNumerator, 125875);  // 25,175,000 / 359,200 exactly
      EXPECT_EQ(video.frameRateDenominator, 1796);
    }
    // The band of the plane in the picture (rows 0-95, columns 32-287 of
    // the screen): where the frames differ.
    const PictureRect rect = Presentation(c.width, c.height).Picture();
    const testing::Area band{c.width, rect.x + rect.width / 10, rect.y, rect.x + rect.width * 9 / 10,
                             rect.y + rect.height * 96 / 200};
    for (int n = 0; n < expected; ++n) {
      SCOPED_TRACE(n);
      EXPECT_NEAR(video.seconds[static_cast<std::size_t>(n)], n / rate, tolerance);
      const auto frame = static_cast<std::size_t>(std::floor(n * kVgaHz / rate + 1e-9));
      const auto& picture = video.pictures[static_cast<std::size_t>(n)];
      const double psnr = testing::Psnr(picture, presented[frame], band);
      if (c.minPsnr >= 99) {
        ASSERT_TRUE(picture == presented[frame]);
        continue;
      }
      EXPECT_GE(psnr, c.minPsnr);
      // Its own frame is the closest of all, and a picture shifted by two
      // pixels or one at square pixels (16:10) is far off.
      for (std::size_t other = 0; other < presented.size(); ++other) {
        if (other != frame) {
          EXPECT_LT(testing::Psnr(picture, presented[other], band), psnr) << "frame " << other;
        }
      }
      EXPECT_LT(testing::Psnr(picture, Shifted(presented[frame], c.width, 2), band), c.minPsnr - 5) << "shifted";
      EXPECT_LT(testing::Psnr(picture, squarePixels[frame]), c.minPsnr - 5) << "16:10";
    }
    EXPECT_NEAR(video.end, expected / rate, 2 * tolerance + 1e-9);
  }
}

// The WebP's frames are encoded on worker threads and assembled in order:
// the file is the same byte for byte on any number of them.
TEST(PictureRecordingTest, WebpIsTheSameWhateverTheThreadCount) {
  TempDir dir;
  std::string single;
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    PictureRecorder recorder(400, 300, RefreshRateOf(Options{}), std::nullopt);
    std::string error;
    ASSERT_TRUE(recorder.Open(RecordFormat::kWebp, dir / "run.webp", EncoderSettings{-1, threads, {}}, error)) << error;
    testing::RunInProcess(60, [](int, const VirtualPc&) {}, {&recorder});
    recorder.Finish(true);
    ASSERT_EQ(recorder.Error(), "");
    const std::string bytes = testing::ReadFile(dir / "run.webp");
    if (single.empty()) single = bytes;
    EXPECT_TRUE(bytes == single);
  }
  EXPECT_EQ(testing::DecodeWebp(dir / "run.webp").pictures.size(), 60u);
}

// Through the program: the option parser's choices reach the file, which
// the process writes with the modules beside it; one frame for each format,
// and a whole run for the length of the video at the emulated rate.
TEST(PictureRecordingTest, HeadlessRecordingsHaveTheirSizeAndLength) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::optional<std::string> input;  // a key typed ahead, or the whole run
    const char* codec;
    int width;
    int height;
    int pictures;
    double seconds;  // the video's length
  };
  const double run = kFrameCount / kVgaHz;  // 43.53 s
  const Case kCases[] = {
      {"run.mp4", {"--size", "320x240"}, "x", "h264", 320, 240, 1, 1 / kVgaHz},
      {"run.webm", {"--size", "320x240"}, "x", "av1", 320, 240, 1, 0.014},
      {"run.mkv", {}, "x", "ffv1", 1440, 1080, 1, 0.014},
      {"run.webp", {}, "x", "webp", 320, 200, 1, 0},  // one frame is a still picture
      // One picture is a still AVIF, which libavif gives a second.
      {"run.avif", {}, "x", "avif", 640, 480, 1, 1},
      {"run.avif", {"--view", "remaster", "--size", "320x240"}, "x", "avif", 320, 240, 1, 1},
      // The remastered view: 60 pictures a second for as long as the run.
      {"run.webm", {"--view", "remaster", "--size", "320x240"}, std::nullopt, "av1", 320, 240, 2612, 2612.0 / 60},
      {"run.mp4", {"--size", "320x240"}, std::nullopt, "h264", 320, 240, kFrameCount, run},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.input ? ", one frame" : ", whole run"));
    TempDir dir;
    std::vector<std::string> argv = {testing::CloudplaneBinary(), "--headless", "--record", dir / c.name};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const auto result = testing::RunProcess(argv, c.input);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "Generating map...\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.name});
    const std::string path = dir / c.name;
    const std::string codec = c.codec;
    const testing::DecodedVideo video = codec == "webp"   ? testing::DecodeWebp(path)
                                        : codec == "avif" ? testing::DecodeAvif(path)
                                                          : testing::DecodeVideo(path);
    EXPECT_EQ(video.codec, c.codec);
    EXPECT_EQ(video.width, c.width);
    EXPECT_EQ(video.height, c.height);
    EXPECT_EQ(static_cast<int>(video.pictures.size()), c.pictures);
    EXPECT_NEAR(video.end, c.seconds, 0.001);
    if (codec == "h264") {
      // The level its size and rate need, no more.
      EXPECT_EQ(video.level, H264LevelFor(c.width, c.height, kVgaHz));
    }
  }
}

// The pictures waiting for a writer and the encoder's own are held to a
// budget, so a large picture's recording stays small whatever the number of
// processors: at 3840x2880, two pictures a second (each one's encoding far
// slower than its drawing, so the queues fill), a .webp and a .mp4 peak under
// 1 GiB (2.6 and 2.2 GB on 15 processors before the budget). A .webm at its
// default size stays under 600 MB: SVT-AV1's dozens of threads share the
// allocator's pools (680 MB when each freed into a pool of its own).
TEST(PictureRecordingTest, RecordingsStayWithinTheMemoryBudget) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's own memory is no measure of the program's";
#endif
  struct Case {
    const char* name;
    const char* size;
    const char* rate;
    long mostKib;
  };
  const Case kCases[] = {
      {"run.webp", "3840x2880", "2", 1024 * 1024},
      {"run.mp4", "3840x2880", "2", 1024 * 1024},
      {"run.webm", "1440x1080", "10", 600'000'000 / 1024},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const testing::ChildFigures run = testing::RunMeasured(
        {testing::CloudplaneBinary(), "--headless", "--size", c.size, "--output-fps", c.rate, "--record", dir / c.name},
        {});
    ASSERT_TRUE(run.ok);
    EXPECT_GT(run.peakKib, 0);
    EXPECT_LT(run.peakKib, c.mostKib);
  }
}

// Into a FIFO, which can't be revisited: the videos stream, whole, and the
// run ends with 0; a .mp4 is then fragmented (each fragment with its own
// index), so it plays as it comes.
TEST(PictureRecordingTest, VideosStreamIntoAFifo) {
  struct Case {
    const char* ending;
    const char* codec;
  };
  const Case kCases[] = {{".webm", "av1"}, {".mkv", "ffv1"}, {".mp4", "h264"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ending);
    TempDir dir;
    const std::string fifo = dir / (std::string("video") + c.ending);
    const std::string copy = dir / (std::string("copy") + c.ending);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader that only reads on, the way a pipe into a player does.
    const auto result = testing::RunProcess(
        {"/bin/sh", "-c", R"(cat "$1" >"$2" & "$0" --headless --record "$1" --size 320x240; s=$?; wait; exit $s)",
         testing::CloudplaneBinary(), fifo, copy});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "Generating map...\n");
    const testing::DecodedVideo video = testing::DecodeVideo(copy);
    EXPECT_EQ(video.codec, c.codec);
    EXPECT_EQ(static_cast<int>(video.pictures.size()), kFrameCount);
    EXPECT_NEAR(video.end, kFrameCount / kVgaHz, 0.002);
    if (std::string(c.ending) == ".mp4") {
      const std::vector<std::string> boxes = testing::Mp4Boxes(copy);
      EXPECT_NE(std::find(boxes.begin(), boxes.end(), "moof"), boxes.end());
    }
  }
}

// --scaling reaches a recording of the exact view at --size: integer at
// 640x480 makes each screen pixel a block of 2x2, the screen's 640x400
// between black bars; smooth fills the whole 4:3 picture.
TEST(PictureRecordingTest, IntegerScalingReachesTheRecording) {
  for (const bool integer : {true, false}) {
    SCOPED_TRACE(integer ? "integer" : "smooth");
    TempDir dir;
    const testing::ProcessResult result =
        testing::RunProcess({testing::CloudplaneBinary(), "--headless", "--record", dir / "run.mkv", "--size",
                             "640x480", "--scaling", integer ? "integer" : "smooth"},
                            "x");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const testing::DecodedVideo video = testing::DecodeVideo(dir / "run.mkv");
    ASSERT_EQ(video.pictures.size(), 1u);
    const std::vector<std::uint32_t>& picture = video.pictures[0];
    const auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y * 640 + x)]; };
    bool barsBlack = true;
    bool blocks = true;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (y < 40 || y >= 440) {
          barsBlack = barsBlack && at(x, y) == 0;
        } else if (x % 2 == 0 && y % 2 == 0) {
          blocks = blocks && at(x + 1, y) == at(x, y) && at(x, y + 1) == at(x, y) && at(x + 1, y + 1) == at(x, y);
        }
      }
    }
    EXPECT_EQ(barsBlack, integer);
    EXPECT_EQ(blocks, integer);
  }
}

}  // namespace
}  // namespace cloudplane

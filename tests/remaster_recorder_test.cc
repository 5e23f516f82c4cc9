// The remastered view recorded as pictures: a lossless WebP decoded again
// holds, for each picture, the renderer's own picture at that picture's
// moment (a frame's counter, or n / output rate seconds into the run), at
// the recording's size and moments, widescreen or not; and the program makes
// such a recording for --view remaster.
#include "host/capture/pictures/remaster_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "map/build.h"
#include "remaster/kernels.h"
#include "screen/remaster_view.h"
#include "tests/support/capture_support.h"
#include "tests/support/decoded_video.h"
#include "tests/support/process.h"
#include "tests/support/remaster_reference.h"

namespace cloudplane {
namespace {

constexpr double kVgaHz = 25175000.0 / 359200.0;
constexpr int kFrames = 8;

TEST(RemasterRecorderTest, EachPictureIsTheViewAtItsMoment) {
  struct Case {
    const char* name = nullptr;
    bool widescreen = false;
    std::optional<double> outputFps;
  };
  const Case kCases[] = {
      {"one picture a refresh", false, std::nullopt},
      {"widescreen, 30 a second", true, 30},
      {"100 a second: between the frames", false, 100},
  };
  const RemasterScene scene = BuildRemasterScene(kMapSeed, testing::ProgramDac());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const RemasterView view = RemasterViewFor(400, 240, c.widescreen);
    std::optional<Rate> output;
    if (c.outputFps) output = RateOf(*c.outputFps);
    RemasterRecorder recorder(view, kMapSeed, 3, RefreshRateOf(Options{}), output);
    std::string error;
    ASSERT_TRUE(recorder.Open(RecordFormat::kWebp, dir / "run.webp", EncoderSettings{-1, 2, {}}, error)) << error;
    testing::RunInProcess(kFrames, [](int, const VirtualPc&) {}, {&recorder});
    recorder.Finish(true);
    ASSERT_EQ(recorder.Error(), "");
    ASSERT_EQ(recorder.PictureTimes()->Count(),
              static_cast<int>(std::ceil(kFrames * c.outputFps.value_or(kVgaHz) / kVgaHz - 1e-9)));

    const testing::DecodedVideo video = testing::DecodeWebp(dir / "run.webp");
    EXPECT_EQ(video.width, 400);
    EXPECT_EQ(video.height, 240);
    const double rate = c.outputFps.value_or(kVgaHz);
    ASSERT_EQ(static_cast<int>(video.pictures.size()), recorder.PictureTimes()->Count());
    for (std::size_t n = 0; n < video.pictures.size(); ++n) {
      SCOPED_TRACE(n);
      EXPECT_NEAR(video.seconds[n], static_cast<double>(n) / rate, 0.0005);
      const double counter = -1499 + static_cast<double>(n) * kVgaHz / rate;
      EXPECT_TRUE(video.pictures[n] == testing::RenderRemasterPicture(ChosenRemasterKernel(), scene, counter, view));
    }
  }
}

// `xrgb` (0x00RRGGBB) in 10 bits a channel, each level times 1023 / 255.
std::vector<std::uint32_t> InTenBits(const std::vector<std::uint32_t>& xrgb) {
  std::vector<std::uint32_t> deep(xrgb.size());
  for (std::size_t i = 0; i < xrgb.size(); ++i) {
    std::uint32_t word = 0;
    for (int channel = 2; channel >= 0; --channel) {
      const std::uint32_t level = xrgb[i] >> (8 * channel) & 0xFF;
      word = word << 10 | (level * 1023 + 127) / 255;
    }
    deep[i] = word;
  }
  return deep;
}

// The 10-bit formats get the renderer's pictures in 10 bits, undithered:
// decoded in 10 bits, each picture is nearer the renderer's 10-bit picture
// at its moment than its 8-bit dithered one is (which an 8-bit path would
// give the encoder), and far nearer than a picture four frames on; a
// lossless AVIF holds exactly the 10-bit pictures.
TEST(RemasterRecorderTest, TenBitFormatsKeepTheRenderersGradients) {
  struct Case {
    const char* name;
    RecordFormat format;
    const char* codec;
    int quality;
    double minPsnr;  // 99: exactly equal
  };
  const Case kCases[] = {
      {"webm", RecordFormat::kWebm, "", 1, 39},
      {"mp4 in av1", RecordFormat::kMp4, "av1", 20, 39},
      {"lossless avif", RecordFormat::kAvif, "", 0, 99},
  };
  const RemasterScene scene = BuildRemasterScene(kMapSeed, testing::ProgramDac());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const RemasterView view = RemasterViewFor(640, 480, false);
    RemasterRecorder recorder(view, kMapSeed, 3, RefreshRateOf(Options{}), RateOf(60));
    std::string error;
    ASSERT_TRUE(recorder.Open(c.format, dir / "run", EncoderSettings{c.quality, 4, c.codec}, error)) << error;
    testing::RunInProcess(kFrames, [](int, const VirtualPc&) {}, {&recorder});
    recorder.Finish(true);
    ASSERT_EQ(recorder.Error(), "");
    const testing::DecodedVideo video = c.format == RecordFormat::kAvif ? testing::DecodeAvif(dir / "run", true)
                                                                        : testing::DecodeVideo(dir / "run", true);
    EXPECT_EQ(video.bitDepth, 10);
    ASSERT_EQ(video.deepPictures.size(), static_cast<std::size_t>(recorder.PictureTimes()->Count()));
    // The band of the plane.
    const testing::Area band{640, 100, 5, 540, 225};
    RemasterView deep = view;
    deep.deep = true;
    for (std::size_t n = 0; n < video.deepPictures.size(); ++n) {
      SCOPED_TRACE(n);
      const double counter = -1499 + static_cast<double>(n) * kVgaHz / 60;
      const auto fine = testing::RenderRemasterPicture(ChosenRemasterKernel(), scene, counter, deep);
      const auto& decoded = video.deepPictures[n];
      if (c.minPsnr >= 99) {
        ASSERT_TRUE(decoded == fine);
        continue;
      }
      const auto dithered = InTenBits(testing::RenderRemasterPicture(ChosenRemasterKernel(), scene, counter, view));
      const auto later = testing::RenderRemasterPicture(ChosenRemasterKernel(), scene, counter + 4, deep);
      const double psnr = testing::Psnr10(decoded, fine, band);
      EXPECT_GE(psnr, c.minPsnr);
      EXPECT_GT(psnr, testing::Psnr10(decoded, dithered, band));
      EXPECT_GT(psnr, testing::Psnr10(decoded, later, band) + 0.5);
    }
  }
}

// Through the program: --view remaster with --record and a framing makes
// this recorder, framed so; a key typed ahead leaves one frame, so one
// picture.
TEST(RemasterRecorderTest, HeadlessRecordingOfTheRemasteredView) {
  struct Case {
    const char* framing = nullptr;
    RemasterStyle style;
  };
  const Case kCases[] = {{"--widescreen", {.widescreen = true}}, {"--fill", {.fill = true}}};
  const RemasterScene scene = BuildRemasterScene(kMapSeed, testing::ProgramDac());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.framing);
    testing::TempDir dir;
    const auto result = testing::RunProcess({testing::CloudplaneBinary(), "--headless", "--view", "remaster", c.framing,
                                             "--size", "480x270", "--record", dir / "run.webp"},
                                            "x");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const testing::DecodedVideo video = testing::DecodeWebp(dir / "run.webp");
    ASSERT_EQ(video.pictures.size(), 1u);
    EXPECT_TRUE(video.pictures[0] == testing::RenderRemasterPicture(ChosenRemasterKernel(), scene, -1499,
                                                                    RemasterViewFor(480, 270, c.style)));
  }
}

}  // namespace
}  // namespace cloudplane

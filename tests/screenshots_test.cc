// --screenshot N:FILE.png end to end: the headless binary's files decode to
// the emulated screen after frame N with the DAC's colours in 8 bits, and a
// request that can't be met leaves no file behind and says so on one line.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "host/capture/png_image.h"
#include "machine/virtual_pc.h"
#include "screen/frame_tracker.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

namespace fs = std::filesystem;

// The 6-bit DAC value in 8 bits, rounded to nearest.
std::uint8_t To8(std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 255.0 / 63.0)); }

TEST(ScreenshotTest, DacValuesExpandToNearest8Bit) {
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(Expand6To8(static_cast<std::uint8_t>(v)), To8(static_cast<std::uint8_t>(v))) << v;
}

struct DecodedPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  std::vector<Rgb8> palette;
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
};

// Decodes with libpng's full reader and no transforms, so the stored
// palette and indices come back exactly as they are in the file.
bool DecodePng(std::FILE* file, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, &interlace, nullptr, nullptr);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) out.palette.push_back(Rgb8{colours[i].red, colours[i].green, colours[i].blue});
  }
  if (out.bitDepth != 8 || interlace != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const png_size_t rowBytes = png_get_rowbytes(png, info);
  out.pixels.resize(rowBytes * out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) out.rows.push_back(out.pixels.data() + y * rowBytes);
  png_read_image(png, out.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The emulated screen and DAC at the refresh that shows each chosen frame.
class ScreenCapture final : public PcObserver {
 public:
  struct Shot {
    VideoMemory video;
    DacTable dac;
  };
  explicit ScreenCapture(std::set<std::int32_t> frames) : frames_(std::move(frames)) {}
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (!tracker_.Refresh(pc, videoWritten) || !frames_.contains(tracker_.FrameCounter())) return;
    shots_[tracker_.FrameCounter()] = Shot{pc.Video(), pc.Dac()};
  }
  const std::map<std::int32_t, Shot>& Shots() const { return shots_; }

 private:
  std::set<std::int32_t> frames_;
  FrameTracker tracker_;
  std::map<std::int32_t, Shot> shots_;
};

class ScreenshotFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cloudplane-shots-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Every file and directory under the test directory, by relative path.
  std::set<std::string> Entries() const {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      entries.insert(fs::relative(entry.path(), dir_).string());
    }
    return entries;
  }

  fs::path dir_;
};

TEST_F(ScreenshotFiles, DecodeToTheScreenAfterTheirFrame) {
  const std::map<std::int32_t, std::string> requests = {{-1499, "first.png"}, {0, "middle.png"}, {1551, "last.png"}};

  std::set<std::int32_t> frames;
  for (const auto& [frame, name] : requests) frames.insert(frame);
  ScreenCapture capture(frames);
  VirtualPc pc;
  pc.AddObserver(&capture);
  ASSERT_EQ(RunDemo(pc), 0);
  ASSERT_EQ(capture.Shots().size(), requests.size());

  std::vector<std::string> argv = {testing::CloudplaneBinary(), "--headless"};
  for (const auto& [frame, name] : requests) {
    argv.emplace_back("--screenshot");
    argv.push_back(std::to_string(frame) + ":" + Path(name));
  }
  const testing::ProcessResult result = testing::RunProcess(argv);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "Generating map...\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"first.png", "middle.png", "last.png"}));

  for (const auto& [frame, name] : requests) {
    SCOPED_TRACE(name);
    std::FILE* file = std::fopen(Path(name).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    DecodedPng png;
    const bool decoded = DecodePng(file, png);
    std::fclose(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 200u);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);

    const ScreenCapture::Shot& shot = capture.Shots().at(frame);
    std::vector<Rgb8> palette;
    for (const DacEntry& entry : shot.dac) palette.push_back(Rgb8{To8(entry.red), To8(entry.green), To8(entry.blue)});
    EXPECT_EQ(png.palette, palette);
    const std::vector<std::uint8_t> screen(shot.video.begin(), shot.video.begin() + kScreenPixels);
    EXPECT_EQ(png.pixels, screen);
  }
}

// What the program is told when a request can't be met before the run: one
// line, before anything else is written, and no file or temporary left.
class FailingRequests : public ScreenshotFiles {
 protected:
  void ExpectFailure(std::vector<std::string> argv, const std::string& screenshot, int exitCode) {
    const std::set<std::string> before = Entries();
    for (const std::string& arg :
         {testing::CloudplaneBinary(), std::string("--headless"), std::string("--screenshot"), screenshot}) {
      argv.push_back(arg);
    }
    const testing::ProcessResult result = testing::RunProcess(argv);
    EXPECT_EQ(result.exitCode, exitCode) << result.err;
    EXPECT_EQ(result.err.rfind("cloudplane: ", 0), 0u) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Entries(), before);
  }
};

TEST_F(FailingRequests, BadFrameOrPath) {
  std::FILE* plain = std::fopen(Path("plain").c_str(), "w");
  ASSERT_NE(plain, nullptr);
  std::fclose(plain);
  ASSERT_TRUE(fs::create_directory(Path("folder.png")));
  struct Case {
    std::string screenshot;
    int exitCode;
  };
  const Case kCases[] = {
      {"-1500:" + Path("a.png"), 2},        // below the run
      {"1552:" + Path("a.png"), 2},         // above the run
      {"99999999999:" + Path("a.png"), 2},  // beyond 32 bits
      {"ten:" + Path("a.png"), 2},          // not a number
      {"5x:" + Path("a.png"), 2},           // trailing text
      {":" + Path("a.png"), 2},             // no frame
      {"5:" + Path("a.gif"), 2},            // not a PNG name
      {"5:" + Path("missing/a.png"), 1},    // no such directory
      {"5:" + Path("plain/a.png"), 1},
      {"5:" + Path("folder.png"),
       1},  // a directory where the file should be      // a file where the directory should be
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.screenshot);
    ExpectFailure({}, c.screenshot, c.exitCode);
  }
}

// Root ignores a directory's write bits, so as root the binary runs as
// nobody here.
TEST_F(FailingRequests, ReadOnlyDirectory) {
  ASSERT_TRUE(fs::create_directory(Path("readonly")));
  const auto readAndSearch = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir_, readAndSearch | fs::perms::owner_write);
  fs::permissions(Path("readonly"), readAndSearch);
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    std::vector<std::string> probe = prefix;
    probe.push_back(testing::CloudplaneBinary());
    probe.emplace_back("--version");
    if (testing::RunProcess(probe).exitCode != 0) GTEST_SKIP() << "cannot run the binary as nobody";
  }
  ExpectFailure(prefix, "5:" + Path("readonly/a.png"), 1);
}

// A key typed ahead ends the run after its first frame, before the frames
// asked for: the run ends as usual, but the files can't be written, so the
// user is told which on one line and the exit code is 1.
TEST_F(ScreenshotFiles, RunEndedBeforeTheFrameLeavesNoFile) {
  const testing::ProcessResult result =
      testing::RunProcess({testing::CloudplaneBinary(), "--headless", "--screenshot", "5:" + Path("five.png"),
                           "--screenshot", "-1499:" + Path("first.png"), "--screenshot", "1551:" + Path("last.png")},
                          std::string("x"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Generating map...\ncloudplane: not written: " + Path("five.png") + " (frame 5), " +
                            Path("last.png") + " (frame 1551); the run ended after frame -1499\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"first.png"}));
}

}  // namespace
}  // namespace cloudplane

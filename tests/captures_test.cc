// The captures a run writes: raw video, the exported map, and the ways
// writing a capture file can fail.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "display/palette.h"
#include "driver/demo.h"
#include "host/capture/png_image.h"
#include "host/capture/raw_recorder.h"
#include "map/build.h"
#include "tests/support/built_map.h"
#include "tests/support/capture_support.h"
#include "tests/support/limits.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::CloudplaneBinary;
using testing::RunProcess;
using testing::TempDir;

// Screen through the DAC, as rgb24.
std::string Rgb(const VirtualPc& pc) {
  const Palette8 palette = ExpandDac(pc.Dac());
  std::string rgb(kRawFrameBytes, '\0');
  for (std::size_t i = 0; i < std::size_t{kScreenWidth} * kScreenHeight; ++i) {
    const Rgb8 colour = palette[pc.Video()[i]];
    rgb[i * 3] = static_cast<char>(colour.red);
    rgb[i * 3 + 1] = static_cast<char>(colour.green);
    rgb[i * 3 + 2] = static_cast<char>(colour.blue);
  }
  return rgb;
}

TEST(RawRecordingTest, FileHoldsEveryScreenThroughThePalette) {
  TempDir dir;
  const auto result = RunProcess({CloudplaneBinary(), "--headless", "--record", dir / "run.rgb"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  struct stat info {};
  ASSERT_EQ(stat((dir / "run.rgb").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, off_t{kFrameCount} * 192000);
  std::ifstream in(dir / "run.rgb", std::ios::binary);
  std::string frame(kRawFrameBytes, '\0');
  bool failed = false;  // report the first frame that differs, not all after it
  testing::RunInProcess(testing::kWholeRun, [&](int k, const VirtualPc& pc) {
    if (failed) return;
    failed = !in.read(frame.data(), static_cast<std::streamsize>(frame.size())) || frame != Rgb(pc);
    EXPECT_FALSE(failed) << "frame " << k;
  });
}

TEST(RawRecordingTest, StandardOutputWithKeyTypedAhead) {
  const auto result = RunProcess({CloudplaneBinary(), "--headless", "--record", "-"}, "x");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(result.out.size(), kRawFrameBytes);
  testing::RunInProcess(1, [&](int, const VirtualPc& pc) { EXPECT_TRUE(result.out == Rgb(pc)); });
}

// The map of the run's seed, the program's own unless --seed asks for another.
TEST(MapExportTest, PngHoldsTheMapAndThePalette) {
  Block other{};
  BuildMapFromSeed(other, 77);
  struct Case {
    std::vector<std::string> seed;
    const Block& map;
  };
  const Case kCases[] = {{{}, testing::BuiltMap()}, {{"--seed", "77"}, other}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seed.empty() ? "the program's seed" : c.seed[1]);
    TempDir dir;
    std::vector<std::string> argv{CloudplaneBinary(), "--headless", "--export-map", dir / "map.png"};
    argv.insert(argv.end(), c.seed.begin(), c.seed.end());
    const auto result = RunProcess(argv, "x");
    ASSERT_EQ(result.exitCode, 0) << result.err;

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "map.png").c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 256u);
    EXPECT_EQ(image.height, 256u);
    EXPECT_EQ(image.colormap_entries, 256u);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<std::uint8_t> indices(PNG_IMAGE_SIZE(image));
    Palette8 palette{};
    ASSERT_NE(png_image_finish_read(&image, nullptr, indices.data(), 0, palette.data()), 0) << image.message;

    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), c.map.data()));
    if (c.seed.empty()) {
      EXPECT_EQ(crc32(0, indices.data(), static_cast<uInt>(indices.size())), 0x58E25295u);
    }
    VirtualPc pc;
    LoadPalette(pc);
    EXPECT_EQ(palette, ExpandDac(pc.Dac()));
  }
  EXPECT_FALSE(std::equal(other.data(), other.data() + kBlockSize, testing::BuiltMap().data()));
}

// Each writer of a capture file: the option and what goes before the path.
struct Writer {
  const char* option;
  const char* prefix;
  const char* extension;
};
constexpr Writer kWriters[] = {
    {"--screenshot", "-1499:", ".png"}, {"--export-map", "", ".png"}, {"--record", "", ".gif"},
    {"--record", "", ".rgb"},           {"--record", "", ".webp"},    {"--record", "", ".mp4"},
    {"--record", "", ".webm"},          {"--record", "", ".mkv"},
};

// Runs the headless program with `args` ("DIR" at the start of an argument,
// or after a screenshot's frame, stands for `dir`), a key typed ahead so
// that it shows one frame: it fails with `exitCode` and one line on stderr
// giving `reason`, after the console line if the run got that far, and
// `dir` holds what it held before.
void ExpectCleanFailure(const TempDir& dir, const std::vector<std::string>& args, int exitCode,
                        const std::string& reason) {
  const std::vector<std::string> before = dir.Names();
  std::vector<std::string> argv = {CloudplaneBinary(), "--headless"};
  for (const std::string& arg : args) argv.push_back(dir.Expand(arg));
  SCOPED_TRACE(argv[argv.size() - 2] + " " + argv.back());
  const auto result = RunProcess(argv, "x");
  EXPECT_EQ(result.exitCode, exitCode);
  EXPECT_EQ(result.out, "");
  std::string complaint = result.err;
  if (complaint.starts_with("Generating map...\n")) complaint.erase(0, 18);
  EXPECT_TRUE(complaint.starts_with("cloudplane: ")) << result.err;
  EXPECT_EQ(complaint.find('\n'), complaint.size() - 1) << result.err;
  EXPECT_NE(complaint.find(reason), std::string::npos) << result.err;
  // The child process may have written into the directory, which the checker
  // can't see.
  // cppcheck-suppress knownConditionTrueFalse
  EXPECT_EQ(dir.Names(), before);
}

// Every writer on a path whose directory is missing and on a device that is
// always full (which must survive it); names the program refuses.
TEST(CaptureFailureTest, BadTargets) {
  TempDir dir;
  for (const char* name : {"full.gif", "full.rgb", "full.png", "full.webp", "full.mp4", "full.webm", "full.mkv"}) {
    ASSERT_EQ(symlink("/dev/full", (dir / name).c_str()), 0);
  }
  for (const Writer& writer : kWriters) {
    const std::string missing = std::string(writer.prefix) + "DIR/missing/out" + writer.extension;
    const std::string full = std::string(writer.prefix) + "DIR/full" + writer.extension;
    ExpectCleanFailure(dir, {writer.option, missing}, 1, "No such file or directory");
    ExpectCleanFailure(dir, {writer.option, full}, 1, "No space left on device");
  }
  ExpectCleanFailure(dir, {"--record", "DIR/run.avi"}, 2, "'.avi' is not an ending of a recording format");
  ExpectCleanFailure(dir, {"--record", "DIR/run.mp4", "--size", "100x100"}, 2, "the width must be a whole number");
  ExpectCleanFailure(dir, {"--export-map", "DIR/map.jpg"}, 2, "the file's ending must be .png");
  struct stat device {};
  ASSERT_EQ(stat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

// Every writer into a directory that can't be written: its write bits
// cleared, or, for root, whom those don't stop, a read-only file system
// mounted on it.
TEST(CaptureFailureTest, ReadOnlyDirectory) {
  TempDir dir;
  const std::string readOnly = dir / "readonly";
  ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
  std::string reason = std::strerror(EACCES);
  bool mounted = false;
  if (geteuid() == 0) {
    if (mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=4k") != 0) {
      GTEST_SKIP() << "running as root, and cannot mount a read-only file system: " << std::strerror(errno);
    }
    mounted = true;
    reason = std::strerror(EROFS);
  }
  for (const Writer& writer : kWriters) {
    ExpectCleanFailure(dir, {writer.option, std::string(writer.prefix) + "DIR/readonly/out" + writer.extension}, 1,
                       reason);
  }
  if (mounted) umount(readOnly.c_str());
}

// Raw video on a standard output that fails: a full device, a reader that
// has gone away, no standard output at all. Exit code 1 after one line, and
// a screenshot asked for as well is a PNG of its own (a closed standard
// output must not be taken over by the screenshot's file).
TEST(CaptureFailureTest, StandardOutputThatFails) {
  struct Case {
    const char* name;
    const char* redirect;  // the run is `{ RUN; echo "exit=$?" >&2; }` with this after it
    const char* reason;
  };
  constexpr Case kCases[] = {
      {"full", ">/dev/full", "No space left on device"},
      {"closed pipe", "| head -c 1000 >/dev/null", "Broken pipe"},
      {"closed", ">&-", "Bad file descriptor"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string run =
        "'" + CloudplaneBinary() + "' --headless --screenshot '5:" + (dir / "five.png") + "' --record - </dev/null";
    const auto result = RunProcess({"/bin/sh", "-c", "{ " + run + "; echo \"exit=$?\" >&2; } " + c.redirect});
    EXPECT_EQ(result.err, "Generating map...\ncloudplane: cannot write to standard output: " + std::string(c.reason) +
                              "\nexit=1\n");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    EXPECT_NE(png_image_begin_read_from_file(&image, (dir / "five.png").c_str()), 0) << image.message;
    png_image_free(&image);
  }
}

// A file size limit (ulimit -f) is a full disk by another name: every writer
// stops with one line and leaves nothing, rather than being killed by
// SIGXFSZ.
TEST(CaptureFailureTest, FileSizeLimit) {
  for (const Writer& writer : kWriters) {
    TempDir dir;
    const std::string path = std::string(writer.prefix) + "DIR/out" + writer.extension;
    SCOPED_TRACE(path);
    // Even a palette is larger than 500 bytes; one frame (a key typed ahead).
    const auto result = RunProcess(
        testing::Limited({"--fsize=500"}, {CloudplaneBinary(), "--headless", writer.option, dir.Expand(path)}), "x");
    EXPECT_FALSE(result.signalled) << "killed by signal " << result.exitCode - 128;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.ends_with("cloudplane: cannot write " + (dir / "out") + writer.extension + ": " +
                                     std::strerror(EFBIG) + "\n"))
        << result.err;
    EXPECT_TRUE(dir.Names().empty());
  }
}

// A disk that fills up halfway: a 16 KiB tmpfs (needs the right to mount).
TEST(CaptureFailureTest, DiskFillsUp) {
  TempDir dir;
  if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=16k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::optional<std::string> input;  // a key typed ahead: one frame, as large as it is
  };
  const Case kCases[] = {
      {"run.gif", {}, std::nullopt},
      {"run.rgb", {}, std::nullopt},
      {"run.webp", {"--size", "1440x1080"}, "x"},
      {"run.mp4", {"--size", "320x240"}, std::nullopt},
  };
  for (const Case& c : kCases) {
    const std::string name = c.name;
    SCOPED_TRACE(name);
    std::vector<std::string> argv = {CloudplaneBinary(), "--headless", "--record", dir / name};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const auto result = RunProcess(argv, c.input);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cloudplane: cannot write " + (dir / name) + ": No space left on device\n"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(dir.Names().empty());
  }
  umount(dir.path().c_str());
}

// Raw video asked for on a terminal is refused before the run: one line,
// exit 2, nothing on the terminal.
TEST(CaptureFailureTest, RawVideoOnATerminal) {
  TempDir dir;
  const std::string errors = dir / "errors";
  const testing::TerminalRun run =
      testing::RunOnTerminal({CloudplaneBinary(), "--headless", "--record", "-"}, 0, true, errors);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 2);
  const std::string& seen = run.seen;
  EXPECT_EQ(seen, "");
  EXPECT_EQ(testing::ReadFile(errors),
            "cloudplane: --record -: standard output is a terminal; pipe it into a program (try --help)\n");
}

// A program without its recording modules beside it (nor installed) says
// which one it could not find, and writes nothing.
TEST(CaptureFailureTest, MissingModule) {
  TempDir dir;
  const std::string binary = dir / "cloudplane";
  {
    std::ofstream copy(binary, std::ios::binary);
    copy << testing::ReadFile(CloudplaneBinary());
  }
  ASSERT_EQ(chmod(binary.c_str(), 0755), 0);
  struct Case {
    const char* name;
    const char* reason;
  };
  constexpr Case kCases[] = {
      {"run.mp4", "cloudplane: cannot record video: cannot find cloudplane-video.so (looked in "},
      {"run.webp", "cloudplane: cannot record WebP: cannot find cloudplane-webp.so (looked in "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = RunProcess({binary, "--headless", "--record", dir / c.name});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.starts_with(c.reason)) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"cloudplane"});
  }
}

}  // namespace
}  // namespace cloudplane

// The remastered flight as AV1 video at 1920x1080, 60 pictures a second,
// two ways, in alternating runs:
//   - TenBit/webm-10-bit: the program's own .webm (`--headless --view
//     remaster --size 1920x1080`), its pictures drawn in 10 bits a channel,
//     undithered, coded yuv420p10le;
//   - TenBit/webm-8-bit: the 8-bit file it made before: the same pictures
//     drawn in 8 bits with the ordered dither, here, piped into the ffmpeg
//     program as raw video and coded yuv420p at the same CRF, preset and
//     processors by the same encoder.
// Each file's size, time, and PSNR against the renderer's own 10-bit
// pictures (the undithered reference; every 30th picture, over the band)
// are counters.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/scratch.h"
#include "driver/demo.h"
#include "host/platform/cores.h"
#include "host/process/thread_group.h"
#include "machine/virtual_pc.h"
#include "remaster/remaster_scene.h"
#include "remaster/remaster_workers.h"
#include "screen/remaster_view.h"
#include "tests/support/child_run.h"
#include "tests/support/decoded_video.h"
#include "tests/support/remaster_reference.h"

namespace cloudplane::bench {
namespace {

using testing::ChildFigures;
using testing::RunMeasured;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRate = 60;
constexpr std::size_t kEveryNth = 30;
// The program's SVT-AV1 settings at 1920x1080 (its memory budget gives it
// one processor there, with no look-ahead) and CRF.
constexpr char kSvtParams[] = "lp=1:lookahead=0";

// Picture n's moment, as the recorder works it out.
double CounterOf(std::int64_t n) { return -1499 + static_cast<double>(n) * (kVgaRefreshHz / kRate); }

std::int64_t PictureCount() { return static_cast<std::int64_t>(std::ceil(kFrameCount * kRate / kVgaRefreshHz - 1e-9)); }

// The 8-bit file: dithered pictures into ffmpeg; seconds, or negative.
double EightBitFile(const std::string& path) {
  const RemasterScene scene = BuildRemasterScene(kMapSeed, testing::ProgramDac());
  RemasterWorkers workers;
  std::string error;
  if (!workers.Start(UsableCores(), std::make_unique<ThreadGroup>(), error)) return -1;
  const RemasterView view = RemasterViewFor(kWidth, kHeight, false);
  const std::string command =
      "ffmpeg -v error -y -f rawvideo -pix_fmt bgr0 -s 1920x1080 -r 60 -i - "
      "-vf scale=out_color_matrix=bt709:out_range=tv:flags=area+accurate_rnd+full_chroma_inp,"
      "format=yuv420p -c:v libsvtav1 -crf 30 -preset 10 -svtav1-params " +
      std::string(kSvtParams) + " -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv '" + path +
      "'";
  const auto start = std::chrono::steady_clock::now();
  std::FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) return -1;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::int64_t n = 0; n < PictureCount(); ++n) {
    workers.Render(scene, CounterOf(n), view, picture.data(), kWidth);
    std::fwrite(picture.data(), sizeof picture[0], picture.size(), pipe);
  }
  const int status = pclose(pipe);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1;
}

// PSNR of every kEveryNth picture of `path`, decoded in 10 bits, against
// the renderer's 10-bit picture at its moment, over the band; its mean.
double MeanPsnr(const std::string& path) {
  const RemasterScene scene = BuildRemasterScene(kMapSeed, testing::ProgramDac());
  RemasterView view = RemasterViewFor(kWidth, kHeight, false);
  view.deep = true;
  const testing::Area band{kWidth, view.picture.x, 0, view.picture.x + view.picture.width,
                           view.picture.height * 96 / 200};
  double sum = 0;
  int count = 0;
  testing::VisitVideo(path, true, [&](std::size_t n, const auto&, const std::vector<std::uint32_t>& deep) {
    if (n % kEveryNth != 0) return;
    const auto reference =
        testing::RenderRemasterPicture(ChosenRemasterKernel(), scene, CounterOf(static_cast<std::int64_t>(n)), view);
    sum += testing::Psnr10(deep, reference, band);
    ++count;
  });
  return count > 0 ? sum / count : 0;
}

void TenBitBench(benchmark::State& state) {
  const bool deep = state.range(0) == 10;
  if (!deep && std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
    state.SkipWithError("no ffmpeg program (make deps-test installs it)");
    return;
  }
  const Scratch scratch;
  if (!scratch.ok()) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  const std::string path = scratch / "run.webm";
  double seconds = 0;
  for ([[maybe_unused]] auto _ : state) {
    if (deep) {
      const ChildFigures run = RunMeasured(
          {CLOUDPLANE_BINARY, "--headless", "--view", "remaster", "--size", "1920x1080", "--record", path}, {});
      seconds = run.ok ? run.seconds : -1;
    } else {
      seconds = EightBitFile(path);
    }
    if (seconds < 0) state.SkipWithError("the recording failed");
  }
  state.counters[kFileBytesCounter] = FileBytes(path);
  state.counters[kRecordSecondsCounter] = seconds;
  state.counters[kPsnrCounter] = MeanPsnr(path);
}
BENCHMARK(TenBitBench)
    ->Name(kTenBitName)
    ->ArgName("bits")
    ->Arg(10)
    ->Arg(8)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace cloudplane::bench

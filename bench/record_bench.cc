// The whole run recorded in-process, as make bench measures it: the
// program's 3,051 frames drawn on a VirtualPc and recorded into a file in a
// scratch directory:
//   - GifRecording: the real-time GIF on all cores and held to two (the
//     process's affinity mask, as taskset does), its size against what
//     gifsicle -O3 makes of it;
//   - WebpRecording: the lossless WebP of every frame at 320x200 on all
//     cores, its size against gifsicle -O3's GIF of the same frames (the
//     GIF with --gif-frames all);
//   - RawRecording: raw rgb24 video into /dev/null, through the byte loop it
//     once was and through the word table it is now.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/figures.h"
#include "bench/scratch.h"
#include "driver/demo.h"
#include "host/capture/gif/gif_recorder.h"
#include "host/capture/pictures/picture_recorder.h"
#include "host/capture/raw_recorder.h"
#include "host/platform/cores.h"
#include "screen/dac_colours.h"

namespace cloudplane::bench {
namespace {

// Holds the calling thread (and the threads it starts) to the first `cores`
// processors of its mask while it lives; 0 leaves the mask alone.
class CoreLimit {
 public:
  explicit CoreLimit(int cores) {
    CPU_ZERO(&saved_);
    sched_getaffinity(0, sizeof saved_, &saved_);
    if (cores <= 0) return;
    cpu_set_t limited;
    CPU_ZERO(&limited);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < cores; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &limited);
        ++kept;
      }
    }
    sched_setaffinity(0, sizeof limited, &limited);
  }
  ~CoreLimit() { sched_setaffinity(0, sizeof saved_, &saved_); }
  CoreLimit(const CoreLimit&) = delete;
  CoreLimit& operator=(const CoreLimit&) = delete;

 private:
  cpu_set_t saved_{};
};

// What gifsicle -O3 makes of a GIF, in bytes; 0 without gifsicle.
double GifsicleBytes(const std::string& path) {
  const std::string optimised = path + ".O3.gif";
  const std::string command = "gifsicle -O3 '" + path + "' -o '" + optimised + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return 0;
  return FileBytes(optimised);
}

// The whole run recorded by `recorder`; false (and the state skipped) when
// it failed.
bool RecordRun(benchmark::State& state, Recorder& recorder) {
  VirtualPc pc;
  pc.AddObserver(&recorder);
  RunDemo(pc);
  recorder.Finish(true);
  if (!recorder.Error().empty()) {
    state.SkipWithError(recorder.Error().c_str());
    return false;
  }
  return true;
}

bool RecordGif(benchmark::State& state, const std::string& path, int threads, GifTiming timing) {
  GifRecorder recorder(threads, timing, RefreshRateOf(Options{}));
  std::string error;
  if (!recorder.Open(path, error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return RecordRun(state, recorder);
}

void GifRecordingBench(benchmark::State& state) {
  const CoreLimit limit(static_cast<int>(state.range(0)));
  const int threads = UsableCores();
  const Scratch scratch;
  const std::string path = scratch / "run.gif";
  for ([[maybe_unused]] auto _ : state) {
    if (!RecordGif(state, path, threads, GifTiming::kRealTime)) return;
  }
  state.counters[kFileBytesCounter] = FileBytes(path);
  if (state.range(0) == 0) state.counters[kGifsicleBytesCounter] = GifsicleBytes(path);
  state.counters["threads"] = threads;
}

// Arg: cores (0 = all this process may use).
BENCHMARK(GifRecordingBench)
    ->Name(kGifRecordingName)
    ->ArgName("cores")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void WebpRecordingBench(benchmark::State& state) {
  const int threads = UsableCores();
  const Scratch scratch;
  const std::string path = scratch / "run.webp";
  for ([[maybe_unused]] auto _ : state) {
    PictureRecorder recorder(kScreenWidth, kScreenHeight, RefreshRateOf(Options{}), std::nullopt);
    std::string error;
    if (!recorder.Open(RecordFormat::kWebp, path, EncoderSettings{-1, threads, {}}, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (!RecordRun(state, recorder)) return;
  }
  state.counters[kFileBytesCounter] = FileBytes(path);
  const std::string gif = scratch / "every-frame.gif";
  if (RecordGif(state, gif, threads, GifTiming::kEveryFrame))
    state.counters[kGifsicleBytesCounter] = GifsicleBytes(gif);
  state.counters["threads"] = threads;
}
BENCHMARK(WebpRecordingBench)->Name(kWebpRecordingName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The raw recorder as it was: each frame through the palette a byte at a
// time, then written.
class ByteLoopRawRecorder final : public PcObserver {
 public:
  explicit ByteLoopRawRecorder(std::FILE* out) : out_(out) {}
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (!tracker_.Refresh(pc, videoWritten)) return;
    const Palette8 palette = ExpandDac(pc.Dac());
    std::uint8_t* out = frame_.data();
    for (int i = 0; i < kScreenPixels; ++i) {
      const Rgb8 colour = palette[pc.Video()[static_cast<std::size_t>(i)]];
      *out++ = colour.red;
      *out++ = colour.green;
      *out++ = colour.blue;
    }
    std::fwrite(frame_.data(), 1, frame_.size(), out_);
  }

 private:
  std::FILE* out_;
  FrameTracker tracker_;
  std::vector<std::uint8_t> frame_ = std::vector<std::uint8_t>(kRawFrameBytes);
};

void RawRecordingBench(benchmark::State& state) {
  const bool table = state.range(0) != 0;
  for ([[maybe_unused]] auto _ : state) {
    VirtualPc pc;
    if (table) {
      RawRecorder recorder;
      std::string error;
      if (!recorder.Open("/dev/null", error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      RecordRun(state, recorder);
    } else {
      std::FILE* null = std::fopen("/dev/null", "wb");
      ByteLoopRawRecorder recorder(null);
      pc.AddObserver(&recorder);
      RunDemo(pc);
      std::fclose(null);
    }
  }
}
BENCHMARK(RawRecordingBench)
    ->Name(kRawRecordingName)
    ->ArgName("word_table")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace cloudplane::bench

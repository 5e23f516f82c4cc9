// Figures shared between the benchmarks and the summary that bench_main.cc
// prints after the run: the reporter records every benchmark's time per
// iteration by name, and the summary turns them into ratios from this run.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cloudplane::bench {

// Seconds per iteration of each benchmark run so far (the fastest of its
// repetitions).
std::map<std::string, double>& SecondsPerIteration();

// The user counters of each benchmark run so far, by benchmark and counter
// name (the last repetition's).
std::map<std::string, std::map<std::string, double>>& Counters();

// The render benchmarks sweep every frame of the run once per iteration.
inline constexpr char kRenderPrefix[] = "Render/";
inline constexpr char kReferenceName[] = "Render/reference";
inline constexpr char kFloorName[] = "Render/floor";
inline constexpr char kHotFloorName[] = "Render/floor-hot";
inline constexpr char kBuildMapName[] = "BuildMap";
inline constexpr char kHeadlessName[] = "HeadlessRun";

// Whole processes (process_bench.cc), with their peak resident memory.
inline constexpr char kStartupEmptyName[] = "Process/startup-empty-program";
inline constexpr char kStartupHeadlessName[] = "Process/startup-headless";
inline constexpr char kWholeRunName[] = "Process/whole-headless-run";
inline constexpr char kPlainProgramName[] = "Process/plain-program";
inline constexpr char kWholeRunBeforeName[] = "Process/whole-headless-run-before";
inline constexpr char kPeakKibCounter[] = "peak_rss_kib";

// The recordings (record_bench.cc, video_bench.cc), summed up against their
// targets by PrintRecordingFigures (record_figures.cc).
inline constexpr char kGifRecordingName[] = "GifRecording";
inline constexpr char kWebpRecordingName[] = "WebpRecording";
inline constexpr char kRawRecordingName[] = "RawRecording";
inline constexpr char kVideoName[] = "Video/mp4-1440x1080";
inline constexpr char kFileBytesCounter[] = "file_bytes";
inline constexpr char kGifsicleBytesCounter[] = "gifsicle_O3_bytes";
inline constexpr char kInProcessCounter[] = "in_process_s";
inline constexpr char kPipeCounter[] = "pipe_to_ffmpeg_s";

// How soon a stop signal ends a run that waits (stop_bench.cc).
inline constexpr char kVideoStopName[] = "VideoStop/";
inline constexpr char kPacedFrameStopName[] = "Stop/paced-frame";
inline constexpr char kStalledReaderStopName[] = "Stop/stalled-reader";
inline constexpr char kStopMedianCounter[] = "stop_ms_median";
inline constexpr char kStopWorstCounter[] = "stop_ms_worst";

// Every recording's peak memory as a whole process (recording_memory_bench.cc),
// the 10-bit .webm against the 8-bit one (ten_bit_bench.cc), the animated
// images side by side and the WebP's CPU against img2webp's
// (animation_bench.cc).
inline constexpr char kRecordingMemoryPrefix[] = "RecordingMemory/";
inline constexpr char kTenBitName[] = "TenBit/webm-1920x1080-60";
inline constexpr char kAnimationPrefix[] = "Animation/";
inline constexpr char kWebpCpuName[] = "WebpCpu";
inline constexpr char kCpuSecondsCounter[] = "cpu_s";
inline constexpr char kRecordSecondsCounter[] = "seconds";
inline constexpr char kPsnrCounter[] = "psnr_db";
std::vector<std::string> RecordingMemoryNames();
bool LargeMemoryCase(const std::string& name);

// The window fullscreen beside mpv (window_bench.cc), summed up by
// PrintWindowFigures.
inline constexpr char kWindowExactName[] = "Window/exact-fullscreen";
inline constexpr char kWindowRemasteredName[] = "Window/remastered-fullscreen";
inline constexpr char kWindowMpvName[] = "Window/mpv-fullscreen";
inline constexpr char kWindowCoresCounter[] = "cores";
inline constexpr char kPresentsCounter[] = "presents_per_s";

void PrintRecordingFigures();
void PrintWindowFigures();

// The remastered view (remaster_bench.cc) beside the memory's write limit at
// the same picture size (write_limit_bench.cc): "Remaster/1920x1080-wide/
// 1-thread/avx512", "Remaster/3840x2160-fill/all-cores",
// "WriteLimit/1920x1080/all-cores" (then "/plain" or "/streamed").
// (Appended piece by piece: GCC 12 sees an overlap that isn't there in a
// chain of + on strings.)
inline std::string RemasterName(int width, int height, bool fill, bool allCores, std::string_view kernel = {}) {
  std::string name = "Remaster/";
  name.append(std::to_string(width)).append("x").append(std::to_string(height));
  name.append(fill ? "-fill" : "-wide").append(allCores ? "/all-cores" : "/1-thread");
  if (!kernel.empty()) name.append("/").append(kernel);
  return name;
}

inline std::string WriteLimitName(int width, int height, bool allCores) {
  std::string name = "WriteLimit/";
  name.append(std::to_string(width)).append("x").append(std::to_string(height));
  return name.append(allCores ? "/all-cores" : "/1-thread");
}

void PrintRemasterFigures();

}  // namespace cloudplane::bench

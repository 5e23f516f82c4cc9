// PrintRecordingFigures: the recording benchmarks of this run against their
// targets (see bench/README.md).
#include <cstdio>

#include "bench/figures.h"

namespace cloudplane::bench {
namespace {

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The benchmark's seconds per iteration and its counters, if it ran.
const double* Seconds(const std::string& name) {
  const auto found = SecondsPerIteration().find(name);
  return found == SecondsPerIteration().end() ? nullptr : &found->second;
}

// Looks up with find because indexing would insert empty entries into the shared map. A benchmark
// or counter that is absent reads as 0, which callers cannot tell from a measured zero.
double Counter(const std::string& name, const char* counter) {
  const auto found = Counters().find(name);
  if (found == Counters().end()) return 0;
  const auto value = found->second.find(counter);
  return value == found->second.end() ? 0 : value->second;
}

// The peak memory of every recording, the 10-bit video against the 8-bit
// one, the animated images and the WebP's CPU.
void PrintNewRecordingFigures() {
  bool any = false;
  for (const std::string& name : RecordingMemoryNames()) {
    if (!Seconds(name)) continue;
    if (!any) std::printf("\nPeak memory of each recording (whole processes):\n");
    any = true;
    // In megabytes (10^6 bytes), as the targets are.
    const double megabytes = Counter(name, kPeakKibCounter) * 1024 / 1e6;
    const bool large = LargeMemoryCase(name);
    const double target = large ? 2000 : 600;
    std::printf("  %-28s %7.0f MB, %6.1f CPU s (target under %.0f MB%s): %s\n",
                name.substr(std::string(kRecordingMemoryPrefix).size()).c_str(), megabytes,
                Counter(name, kCpuSecondsCounter), target, large ? ", ended by a key after 40 s" : "",
                Verdict(megabytes > 0 && megabytes < target));
  }
  const std::string ten = std::string(kTenBitName) + "/bits:10";
  const std::string eight = std::string(kTenBitName) + "/bits:8";
  if (Seconds(ten) && Seconds(eight)) {
    std::printf("\nThe remastered flight as AV1 at 1920x1080, 60 a second, CRF 30:\n");
    for (const std::string& name : {ten, eight}) {
      std::printf("  %s: %.0f bytes in %.1f s, %.2f dB against the renderer's 10-bit pictures\n",
                  name == ten ? "10 bits, undithered (now)" : "8 bits, dithered (before)",
                  Counter(name, kFileBytesCounter), Counter(name, kRecordSecondsCounter), Counter(name, kPsnrCounter));
    }
    std::printf("  10 bits: %.3fx the size, %+.2f dB\n", Counter(ten, kFileBytesCounter) / Counter(eight, kFileBytesCounter),
                Counter(ten, kPsnrCounter) - Counter(eight, kPsnrCounter));
  }
  const std::string avif = std::string(kAnimationPrefix) + "avif";
  if (Seconds(avif)) {
    std::printf("\nThe whole exact run at 640x480 as an animated image:\n");
    for (const char* ending : {"avif", "webp", "gif"}) {
      const std::string name = std::string(kAnimationPrefix) + ending;
      std::printf("  .%s: %.0f bytes in %.1f s\n", ending, Counter(name, kFileBytesCounter),
                  Counter(name, kRecordSecondsCounter));
    }
  }
  const std::string program = std::string(kWebpCpuName) + "/img2webp:0";
  const std::string img2webp = std::string(kWebpCpuName) + "/img2webp:1";
  if (Seconds(program) && Seconds(img2webp)) {
    const double ratio = Counter(program, kCpuSecondsCounter) / Counter(img2webp, kCpuSecondsCounter);
    std::printf(
        "\nWebP of every frame at 320x200 on one core: %.2f CPU s, %.0f bytes; img2webp -lossless %.2f CPU s, %.0f "
        "bytes: %.2fx its CPU (target at most 1.3x): %s\n",
        Counter(program, kCpuSecondsCounter), Counter(program, kFileBytesCounter),
        Counter(img2webp, kCpuSecondsCounter), Counter(img2webp, kFileBytesCounter), ratio, Verdict(ratio <= 1.3));
  }
}

}  // namespace

void PrintRecordingFigures() {
  const std::string gifAll = std::string(kGifRecordingName) + "/cores:0";
  const std::string gifTwo = std::string(kGifRecordingName) + "/cores:2";
  const double* all = Seconds(gifAll);
  const double* two = Seconds(gifTwo);
  if (all || two) std::printf("\nRecordings, the whole run:\n");
  if (all) {
    const double bytes = Counter(gifAll, kFileBytesCounter);
    const double gifsicle = Counter(gifAll, kGifsicleBytesCounter);
    std::printf("  GIF, real time: %.0f bytes", bytes);
    if (gifsicle > 0) {
      std::printf(", %.4fx gifsicle -O3's %.0f (target at most 0.97x): %s", bytes / gifsicle, gifsicle,
                  Verdict(bytes <= 0.97 * gifsicle));
    }
    std::printf("\n  GIF on all cores: %.3f s (target under 0.3 s): %s\n", *all, Verdict(*all < 0.3));
  }
  if (two) std::printf("  GIF on two cores: %.3f s (target under 1.5 s): %s\n", *two, Verdict(*two < 1.5));
  if (const double* webp = Seconds(kWebpRecordingName)) {
    const double bytes = Counter(kWebpRecordingName, kFileBytesCounter);
    const double gifsicle = Counter(kWebpRecordingName, kGifsicleBytesCounter);
    std::printf("  WebP, every frame at 320x200: %.0f bytes", bytes);
    if (gifsicle > 0) {
      std::printf(", %.4fx gifsicle -O3's GIF of the same frames, %.0f (target at most 0.80x): %s", bytes / gifsicle,
                  gifsicle, Verdict(bytes <= 0.8 * gifsicle));
    }
    std::printf("\n  WebP on all cores: %.3f s (target at most 10 s): %s\n", *webp, Verdict(*webp <= 10));
  }
  const std::string bytes = std::string(kRawRecordingName) + "/word_table:0";
  const std::string table = std::string(kRawRecordingName) + "/word_table:1";
  if (Seconds(bytes) && Seconds(table)) {
    std::printf("  Raw rgb24 into /dev/null: %.1f ms with the byte loop, %.1f ms with the word table\n",
                *Seconds(bytes) * 1e3, *Seconds(table) * 1e3);
  }
  if (Seconds(kVideoName)) {
    const double inProcess = Counter(kVideoName, kInProcessCounter);
    const double pipe = Counter(kVideoName, kPipeCounter);
    std::printf(
        "  MP4 at 1440x1080 (H.264, CRF 18, preset fast): in-process %.2f s, --record - | ffmpeg %.2f s "
        "(target: no slower): %s\n",
        inProcess, pipe, Verdict(inProcess <= pipe));
  }
  PrintNewRecordingFigures();
  struct Stop {
    std::string name;
    const char* during;
  };
  const Stop stops[] = {
      {std::string(kVideoStopName) + "mp4", "a .mp4 recording"},
      {std::string(kVideoStopName) + "webm", "a .webm recording"},
      {kPacedFrameStopName, "a paced frame a second long"},
      {kStalledReaderStopName, "raw video to a reader that stalls"},
  };
  for (const Stop& stop : stops) {
    if (!Seconds(stop.name)) continue;
    const double worst = Counter(stop.name, kStopWorstCounter);
    std::printf(
        "  Stop signal during %s: ended in %.0f ms (median), %.0f ms (slowest) "
        "(target within 100 ms): %s\n",
        stop.during, Counter(stop.name, kStopMedianCounter), worst, Verdict(worst > 0 && worst <= 100));
  }
}

}  // namespace cloudplane::bench

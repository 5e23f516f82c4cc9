// PrintRemasterFigures: the remastered view's pictures of this run beside the
// memory's write limit at the same size (see bench/README.md): each
// picture's time as a multiple of the time streamed stores (the fastest)
// and plain ones take to fill a buffer that size in memory, on one thread
// and on all cores, against the targets (widescreen within 3x of the
// streamed stores on one core and 2x on all; the filled pictures at least
// as fast as the widescreen ones were before them).
#include <cstdio>
#include <string>

#include "bench/figures.h"
#include "remaster/kernels.h"

namespace cloudplane::bench {
namespace {

const double* Seconds(const std::string& name) {
  const auto found = SecondsPerIteration().find(name);
  return found == SecondsPerIteration().end() ? nullptr : &found->second;
}

// The stores' time to fill a picture-sized buffer in memory; 0 when they
// did not run.
double WriteLimitSeconds(int width, int height, bool allCores, const char* stores) {
  std::string name = WriteLimitName(width, height, allCores);
  const double* seconds = Seconds(name.append(stores));
  return seconds ? *seconds : 0;
}

// The filled pictures' targets: the widescreen pictures a second measured
// before the filled view came (1920x1080 on one core, 3840x2160 on all).
double FillTarget(int width, bool allCores) {
  if (width == 1920 && !allCores) return 350;
  if (width == 3840 && allCores) return 1269;
  return 0;
}

}  // namespace

void PrintRemasterFigures() {
  const std::string_view kernel = ChosenRemasterKernel().name;
  struct Size {
    int width;
    int height;
  };
  bool header = false;
  for (const bool fill : {false, true}) {
    for (const Size size : {Size{1920, 1080}, Size{3840, 2160}}) {
      for (const bool allCores : {false, true}) {
        const double* picture = Seconds(RemasterName(size.width, size.height, fill, allCores, allCores ? "" : kernel));
        if (!picture) continue;
        if (!header) {
          std::printf(
              "\nRemastered view against the memory's write limit (this run; %.*s kernel on one thread): the\n"
              "time to fill a picture-sized buffer in memory with streamed stores (the fastest there are) and\n"
              "with plain ones (memset, each line read before it is written); targets against the streamed:\n",
              static_cast<int>(kernel.size()), kernel.data());
          std::printf("  %-22s %-7s %8s %10s %12s %10s %10s %8s\n", "picture", "threads", "ms", "pictures/s",
                      "streamed ms", "x streamed", "plain ms", "x plain");
          header = true;
        }
        const double streamed = WriteLimitSeconds(size.width, size.height, allCores, "/streamed");
        const double plain = WriteLimitSeconds(size.width, size.height, allCores, "/plain");
        std::string label = std::to_string(size.width);
        label.append("x").append(std::to_string(size.height)).append(fill ? " filled" : " widescreen");
        std::printf("  %-22s %-7s %8.3f %10.0f", label.c_str(), allCores ? "all" : "one", *picture * 1e3,
                    1 / *picture);
        if (streamed > 0) std::printf(" %12.3f %9.2fx", streamed * 1e3, *picture / streamed);
        if (plain > 0) std::printf(" %10.3f %7.2fx", plain * 1e3, *picture / plain);
        if (!fill && streamed > 0) {
          const double target = allCores ? 2.0 : 3.0;
          std::printf("  (target at most %.0fx): %s", target, *picture / streamed <= target ? "met" : "MISSED");
        }
        if (const double target = fill ? FillTarget(size.width, allCores) : 0; target > 0) {
          std::printf("  (target at least %.0f/s): %s", target, 1 / *picture >= target ? "met" : "MISSED");
        }
        std::printf("\n");
      }
    }
  }
}

}  // namespace cloudplane::bench

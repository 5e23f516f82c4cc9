// PrintRemasterFigures: the remastered view's pictures of this run beside the
// memory's write limit at the same size (see bench/README.md): each
// picture's time as a multiple of the time the fastest stores take to fill
// a buffer that size, on one thread and on all cores, against the targets
// (widescreen within 3x on one core and 2x on all; the filled pictures at
// least as fast as the widescreen ones were before them).
#include <algorithm>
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

// The faster of plain and streamed stores; 0 when neither ran.
double WriteLimitSeconds(int width, int height, bool allCores) {
  std::string name = WriteLimitName(width, height, allCores);
  const double* plain = Seconds(name + "/plain");
  const double* streamed = Seconds(name.append("/streamed"));
  if (plain && streamed) return std::min(*plain, *streamed);
  if (plain || streamed) return plain ? *plain : *streamed;
  return 0;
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
              "\nRemastered view against the memory's write limit (the faster of plain and streamed stores\n"
              "filling a picture-sized buffer, this run; %.*s kernel on one thread):\n",
              static_cast<int>(kernel.size()), kernel.data());
          std::printf("  %-22s %-9s %10s %10s %10s %8s\n", "picture", "threads", "ms", "pictures/s", "limit ms",
                      "x limit");
          header = true;
        }
        const double limit = WriteLimitSeconds(size.width, size.height, allCores);
        std::string label = std::to_string(size.width);
        label.append("x").append(std::to_string(size.height)).append(fill ? " filled" : " widescreen");
        std::printf("  %-22s %-9s %10.3f %10.0f", label.c_str(), allCores ? "all" : "one", *picture * 1e3,
                    1 / *picture);
        if (limit > 0) {
          const double ratio = *picture / limit;
          std::printf(" %10.3f %7.2fx", limit * 1e3, ratio);
          if (!fill) {
            const double target = allCores ? 2.0 : 3.0;
            std::printf("  (target at most %.0fx): %s", target, ratio <= target ? "met" : "MISSED");
          }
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

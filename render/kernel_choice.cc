// The kernel list and the one-time choice by processor features.
#include <array>

#include "render/kernels.h"

namespace cloudplane {
namespace {

// Fastest first, as measured by the render benchmark; the portable kernels
// close the list so that every processor finds one.
constexpr auto kKernels = std::to_array<KernelInfo>({
#if defined(__x86_64__) || defined(__i386__)
  {"avx2-window", RenderPlaneAvx2Window, CpuNeed::kAvx2}, {"sse41-window", RenderPlaneSse41Window, CpuNeed::kSse41},
      {"avx2-window16-streams", RenderPlaneAvx2Window16Streams, CpuNeed::kAvx2},
      {"avx2-window16-gather", RenderPlaneAvx2Window16Gather, CpuNeed::kAvx2},
      {"avx2-gather", RenderPlaneAvx2Gather, CpuNeed::kAvx2}, {"sse2-scalar", RenderPlaneSse2Scalar, CpuNeed::kNone},
#endif
      {"streams4", RenderPlaneStreams4, CpuNeed::kNone}, {"streams8", RenderPlaneStreams8, CpuNeed::kNone},
      {"pairs", RenderPlanePairs, CpuNeed::kNone},
});

}  // namespace

std::span<const KernelInfo> Kernels() { return kKernels; }

bool CpuHas(CpuNeed need) {
  if (need == CpuNeed::kNone) return true;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (need == CpuNeed::kSse41) return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3");
  if (need == CpuNeed::kAvx2) return __builtin_cpu_supports("avx2");
#endif
  return false;
}

const KernelInfo& ChosenKernel() {
  static const KernelInfo& chosen = []() -> const KernelInfo& {
    for (const KernelInfo& kernel : kKernels) {
      if (CpuHas(kernel.need)) return kernel;
    }
    return kKernels.back();
  }();
  return chosen;
}

}  // namespace cloudplane

// The DOS build's renderer kernel: the two-stream pair form, which needs
// nothing beyond the 386 and keeps the program small. (The desktop build's
// list in render/kernel_choice.cc probes the processor with CPUID, which a
// 386 doesn't have.)
#include "render/kernels.h"

namespace cloudplane {

const KernelInfo& ChosenKernel() {
  static constexpr KernelInfo kPairs{"pairs", RenderPlanePairs, CpuNeed::kNone};
  return kPairs;
}

}  // namespace cloudplane

// The remastered view's kernel list and the one-time choice by processor.
#include <array>

#include "remaster/kernels.h"

namespace cloudplane {
namespace {

// Fastest first; the portable kernel closes the list so every target has one.
constexpr auto kKernels = std::to_array<RemasterKernel>({
#if defined(__x86_64__) || defined(__i386__)
  {"avx512", BuildLineAvx512, ShadeAvx512, RemasterCpuNeed::kAvx512},
      {"avx2", BuildLineAvx2, ShadeAvx2, RemasterCpuNeed::kAvx2Fma},
      {"sse41", BuildLineSse41, ShadeSse41, RemasterCpuNeed::kSse41},
#endif
#if defined(__wasm_simd128__)
      {"wasm-simd128", BuildLineWasm, ShadeWasm, RemasterCpuNeed::kNone},
#endif
      {"portable", BuildLinePortable, ShadePortable, RemasterCpuNeed::kNone},
});

}  // namespace

std::span<const RemasterKernel> RemasterKernels() { return kKernels; }

bool RemasterCpuHas(RemasterCpuNeed need) {
  if (need == RemasterCpuNeed::kNone) return true;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (need == RemasterCpuNeed::kSse41) return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3");
  if (need == RemasterCpuNeed::kAvx2Fma) return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (need == RemasterCpuNeed::kAvx512) {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("fma");
  }
#endif
  return false;
}

const RemasterKernel& ChosenRemasterKernel() {
  static const RemasterKernel& chosen = []() -> const RemasterKernel& {
    for (const RemasterKernel& kernel : kKernels) {
      if (RemasterCpuHas(kernel.need)) return kernel;
    }
    return kKernels.back();
  }();
  return chosen;
}

}  // namespace cloudplane

// The plane renderer's kernels: interchangeable forms of the row loop.
//
// Every kernel writes rows 0-96 exactly as RenderPlane's pixel rule says and
// shares SetUpRow; they differ only in how a row's 256 samples are taken.
// Kernels() lists them in order of preference (fastest first); ChosenKernel()
// is the first one this processor supports, picked once and then fixed.
#pragma once

#include <span>
#include <string_view>

#include "core/block.h"

namespace cloudplane {

using PlaneKernel = void (*)(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);

// What a kernel needs from the processor beyond the compiler's baseline.
enum class CpuNeed { kNone, kSse41, kAvx2 };

struct KernelInfo {
  std::string_view name;
  PlaneKernel render;
  CpuNeed need;
};

std::span<const KernelInfo> Kernels();
bool CpuHas(CpuNeed need);
const KernelInfo& ChosenKernel();

// The kernels themselves (each file render/kernel_*.cc holds one family).
// Two streams, paired 16-bit writes: the plain fast form.
void RenderPlanePairs(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);
// Four and eight interleaved scalar streams.
void RenderPlaneStreams4(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);
void RenderPlaneStreams8(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);
// SSE2 position arithmetic, scalar map reads.
void RenderPlaneSse2Scalar(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);
// AVX2 positions with the map read by vpgatherdd.
void RenderPlaneAvx2Gather(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);
// Window kernels: a 16-byte window of the map spread over a group of 16, 8
// or 4 pixels with a byte shuffle, the group as wide as the row's step
// allows. The window16 forms use only 16-pixel groups and fall back to
// scalar streams or the gather on rows whose step is a cell or more.
void RenderPlaneSse41Window(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);
void RenderPlaneAvx2Window(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);
void RenderPlaneAvx2Window16Streams(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);
void RenderPlaneAvx2Window16Gather(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);

}  // namespace cloudplane

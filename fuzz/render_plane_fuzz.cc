// Fuzz target: every renderer kernel this processor runs, on arbitrary eye
// values and map content, against the plain per-pixel reference.
//
// Input: EyeX, EyeY, EyeHeight (32 bits each, little-endian), a byte that
// salts the frame's prior content, then the map (fuzz/map_content.h). Map
// and frame sit between guard pages, so a read outside the map faults; rows
// 97-255 of the frame must keep their prior content.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/block.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/guarded_block.h"
#include "fuzz/map_content.h"
#include "render/kernels.h"
#include "render/plane.h"
#include "tests/support/reference_plane.h"

namespace cloudplane::fuzz {
namespace {

constexpr std::size_t kRenderedBytes = kRenderedRows * kFrameWidth;

// The frame's content before each call: a pattern that differs from row to
// row, so a kernel that writes the wrong row shows.
void FillFrame(Block& frame, std::uint8_t salt) {
  for (std::size_t i = 0; i < frame.bytes.size(); ++i) frame.bytes[i] = static_cast<std::uint8_t>(i * 131 + salt);
}

// `expected` is the prior content with rows 0-96 as the reference draws them.
void CheckFrame(std::string_view kernel, const Block& frame, const Block& expected) {
  if (std::memcmp(frame.data(), expected.data(), kBlockSize) == 0) return;
  for (std::size_t i = 0; i < frame.bytes.size(); ++i) {
    FUZZ_CHECK(frame.bytes[i] == expected.bytes[i], "%.*s: row %zu pixel %zu is %u, %s %u",
               static_cast<int>(kernel.size()), kernel.data(), i / kFrameWidth, i % kFrameWidth, frame.bytes[i],
               i < kRenderedBytes ? "the reference has" : "it held", expected.bytes[i]);
  }
}

}  // namespace
}  // namespace cloudplane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cloudplane;
  using namespace cloudplane::fuzz;
  static GuardedBlock map;
  static GuardedBlock frame;
  static GuardedBlock prior;
  static GuardedBlock expected;

  FuzzInput input(data, size);
  const auto eyeX = static_cast<Fixed>(input.Take32());
  const auto eyeY = static_cast<Fixed>(input.Take32());
  const auto eyeHeight = static_cast<Fixed>(input.Take32());
  const std::uint8_t salt = input.TakeByte();
  FillMap(*map, input);

  FillFrame(*prior, salt);
  *expected = *prior;
  testing::ReferenceRenderPlane(*map, *expected, eyeX, eyeY, eyeHeight);

  for (const KernelInfo& kernel : Kernels()) {
    if (!CpuHas(kernel.need)) continue;
    *frame = *prior;
    kernel.render(*map, *frame, eyeX, eyeY, eyeHeight);
    CheckFrame(kernel.name, *frame, *expected);
  }
  *frame = *prior;
  RenderPlane(*map, *frame, eyeX, eyeY, eyeHeight);
  CheckFrame("RenderPlane", *frame, *expected);
  return 0;
}

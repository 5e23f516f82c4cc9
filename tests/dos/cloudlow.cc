// CLOUDLOW.COM K: the program on DOS after this program has itself taken
// all free memory but room for K work blocks (0 or 1), so that the program's
// block requests fail at the first (K = 0) or second (K = 1). Built for the
// tests only. Exit codes: the program's, 4 bad command line, 7 the memory
// could not be taken.
#include <cstdint>

#include "dos/dos_pc.h"
#include "dos/interrupts.h"
#include "driver/demo.h"
#include "tests/dos/command_tail.h"

namespace {

inline constexpr std::uint16_t kBlockParagraphs = cloudplane::kBlockSize / 16;
inline constexpr int kNoMemoryToTakeExit = 7;

}  // namespace

extern "C" int DosMain() {
  using namespace cloudplane::dos;
  std::int32_t blocks = 0;
  if (!CommandNumber(blocks) || blocks < 0 || blocks > 1) return UsageError("usage: CLOUDLOW blocks (0 or 1)");
  ShrinkToImage();

  // Asking for all 65,535 paragraphs fails and tells the largest free block.
  std::uint16_t largest = 0;
  AllocateBlock(0xFFFF, largest);
  // Each block DOS hands out costs one more paragraph for its arena header.
  const auto keep = static_cast<std::uint16_t>(blocks * (kBlockParagraphs + 1));
  if (largest <= keep) return kNoMemoryToTakeExit;
  std::uint16_t unused = 0;
  if (AllocateBlock(static_cast<std::uint16_t>(largest - keep), unused) == 0) return kNoMemoryToTakeExit;

  DosPc pc;
  return cloudplane::RunDemo(pc);
}

#include "dos/dos_pc.h"

#include <cstring>

#include "dos/interrupts.h"

extern "C" char _stack_top[];  // the end of the image, from dos/com.ld

namespace cloudplane::dos {
namespace {

inline constexpr std::uint16_t kBlockParagraphs = kBlockSize / 16;
inline constexpr std::uint16_t kStandardOutput = 1;

std::uint32_t DataBase() { return std::uint32_t{DataSegment()} << 4; }

}  // namespace

void ShrinkToImage() {
  const auto paragraphs = static_cast<std::uint16_t>((NearOffset(_stack_top) + 15u) / 16u);
  // Should DOS refuse, the program keeps all memory, the block requests fail
  // and the program reports that as the run-time error it is.
  ResizeBlock(DataSegment(), paragraphs);
}

std::uint8_t* AtLinear(std::uint32_t linear) {
  // Unreal mode: a linear address is an offset from DS's base.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(linear - DataBase()));
}

Block* DosPc::ObtainBlock() {
  std::uint16_t largest = 0;
  const std::uint16_t segment = AllocateBlock(kBlockParagraphs, largest);
  if (segment == 0) return nullptr;
  return reinterpret_cast<Block*>(AtLinear(std::uint32_t{segment} << 4));
}

void DosPc::SetVideoMode(std::uint8_t mode) { dos::SetVideoMode(mode); }

void DosPc::OutPort(std::uint16_t port, std::uint8_t value) { PortOut(port, value); }

void DosPc::WriteVideo(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t* const window = AtLinear(kVideoWindow);
  const std::size_t before = kBlockSize - offset;
  if (count <= before) {
    std::memcpy(window + offset, bytes, count);
    return;
  }
  std::memcpy(window + offset, bytes, before);
  std::memcpy(window, bytes + before, count - before);
}

bool DosPc::KeyWaiting() { return KeystrokeWaiting(); }

void DosPc::WriteConsole(std::string_view text) {
  for (const char c : text) Teletype(c);
}

void DosPc::WriteStandardOutput(std::string_view text) {
  WriteHandle(kStandardOutput, text.data(), static_cast<std::uint16_t>(text.size()));
}

}  // namespace cloudplane::dos

// DosPc: the program's platform services on a real (or DOSBox) PC under DOS.
//
// Each service maps to its interrupt or port in dos/interrupts.h. Blocks come
// from DOS (4,096 paragraphs each) and, like the VGA window at A0000h, are
// reached by plain pointers relative to DS, which start-up left in unreal
// mode. Call ShrinkToImage() once before the first ObtainBlock().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display/services.h"

namespace cloudplane::dos {

// Gives back to DOS all memory above the image, its BSS and its stack.
void ShrinkToImage();

// A pointer, relative to DS, to the byte at a linear address.
std::uint8_t* AtLinear(std::uint32_t linear);

inline constexpr std::uint32_t kVideoWindow = 0xA0000;

class DosPc : public Services {
 public:
  Block* ObtainBlock() override;
  void SetVideoMode(std::uint8_t mode) override;
  void OutPort(std::uint16_t port, std::uint8_t value) override;
  void WriteVideo(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) override;
  bool KeyWaiting() override;
  void WriteConsole(std::string_view text) override;
  void WriteStandardOutput(std::string_view text) override;
};

}  // namespace cloudplane::dos

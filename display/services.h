// The platform services the program calls: BIOS video and keyboard, the VGA
// palette ports and video memory window, console text, the memory pool and
// standard output.
//
// The program sees the PC only through this interface. machine/VirtualPc is
// the emulated implementation; a DOS build would map each call to its
// interrupt or port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/block.h"

namespace cloudplane {

inline constexpr std::uint8_t kModeText = 0x03;
inline constexpr std::uint8_t kModeMono = 0x07;
inline constexpr std::uint8_t kModeGraphics = 0x13;

inline constexpr std::uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t kDacDataPort = 0x3C9;

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

class Services {
 public:
  virtual ~Services() = default;

  // Memory pool: a new 65,536-byte block, or nullptr when the pool can't
  // supply one. Blocks live as long as the services.
  virtual Block* ObtainBlock() = 0;

  // BIOS video service 00h: the mode in bits 0-6; bit 7 clear clears video
  // memory (and the text screen).
  virtual void SetVideoMode(std::uint8_t mode) = 0;

  // An OUT instruction: the palette DAC listens on 3C8h and 3C9h.
  virtual void OutPort(std::uint16_t port, std::uint8_t value) = 0;

  // Plain byte writes into the video memory window at A000h; offsets wrap
  // at 65,536.
  virtual void WriteVideo(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) = 0;

  // The same for `rows` rows of `rowBytes` bytes: row k from
  // bytes + k * sourceStride to offset + k * videoStride. As many WriteVideo
  // calls, unless the platform copies them in one go.
  virtual void WriteVideoRows(std::uint16_t offset, const std::uint8_t* bytes, unsigned rows, unsigned rowBytes,
                              unsigned sourceStride, unsigned videoStride) {
    for (unsigned k = 0; k < rows; ++k) {
      WriteVideo(static_cast<std::uint16_t>(offset + k * videoStride), bytes + k * sourceStride, rowBytes);
    }
  }

  // BIOS keyboard service 01h: is a keystroke waiting? It stays queued.
  virtual bool KeyWaiting() = 0;

  // Console text straight to the text screen at the cursor.
  virtual void WriteConsole(std::string_view text) = 0;

  // The process's standard output (the run-time error report goes here).
  virtual void WriteStandardOutput(std::string_view text) = 0;
};

}  // namespace cloudplane

// VirtualPc: the emulated PC behind the program's services.
//
// Pure state and rules, no OS calls: video mode, the 64 KiB video memory
// window at A000h, the palette DAC and its two ports, the 80x25 text screen,
// the BIOS keyboard queue, a memory pool of 64 KiB blocks and captured
// standard output. Hosts queue keys, read the screen and DAC, and attach
// observers, which are told at every refresh (each keyboard poll and just
// before each mode change) and of console and standard-output text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/services.h"

namespace cloudplane {

struct DacEntry {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const DacEntry&) const = default;
};

using VideoMemory = std::array<std::uint8_t, kBlockSize>;
using DacTable = std::array<DacEntry, 256>;

// The refresh rate of the VGA's mode 13h: its 25.175 MHz dot clock over 800
// dots a line and 449 lines a frame, about 70.086 Hz.
inline constexpr double kVgaRefreshHz = 25175000.0 / (800.0 * 449.0);

// The same rate as an exact fraction, refreshes per second (for the time
// base of a video file): 25,175,000 / 359,200.
struct RefreshRate {
  std::int64_t perSecondNumerator;
  std::int64_t perSecondDenominator;
};
inline constexpr RefreshRate kVgaRefreshRate{25175000, 800 * 449};

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

class VirtualPc;

class PcObserver {
 public:
  virtual ~PcObserver() = default;
  // The emulated display refreshes: `videoWritten` tells whether video
  // memory was written since the previous refresh.
  virtual void OnRefresh(const VirtualPc& /*pc*/, bool /*videoWritten*/) {}
  virtual void OnConsole(std::string_view /*text*/) {}
  virtual void OnStandardOutput(std::string_view /*text*/) {}
};

class VirtualPc final : public Services {
 public:
  // Enough for the program's two blocks with room to spare.
  static constexpr std::uint32_t kDefaultFreeMemory = 4 * kBlockSize;
  static constexpr std::size_t kKeyQueueSize = 15;

  explicit VirtualPc(std::uint32_t freeMemory = kDefaultFreeMemory, std::uint8_t mode = kModeText);

  // Services, as the program calls them.
  Block* ObtainBlock() override;
  void SetVideoMode(std::uint8_t mode) override;
  void OutPort(std::uint16_t port, std::uint8_t value) override;
  void WriteVideo(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) override;
  void WriteVideoRows(std::uint16_t offset, const std::uint8_t* bytes, unsigned rows, unsigned rowBytes,
                      unsigned sourceStride, unsigned videoStride) override;
  bool KeyWaiting() override;
  void WriteConsole(std::string_view text) override;
  void WriteStandardOutput(std::string_view text) override;

  // Host side.
  void AddObserver(PcObserver* observer) { observers_.push_back(observer); }
  // Queues a keystroke (scan code in the high byte, character in the low);
  // false when the BIOS queue is full.
  bool QueueKey(std::uint16_t keystroke);
  std::size_t KeysQueued() const { return keyCount_; }
  // The program's memory back to the pool once it has ended, as DOS frees a
  // program's blocks at its exit, so a host can run it again on this PC.
  void ReleaseBlocks();

  std::uint8_t Mode() const { return mode_; }
  const VideoMemory& Video() const { return video_; }
  const DacTable& Dac() const { return dac_; }
  std::uint32_t FreeMemory() const { return freeMemory_; }
  const std::string& StandardOutput() const { return standardOutput_; }
  // One row of the text screen, 80 characters; blanks are spaces.
  std::string TextRow(int row) const;
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  std::uint64_t Refreshes() const { return refreshes_; }

 private:
  static constexpr std::size_t kPresentedRowBytes = 256;

  void Refresh();
  void ClearText();
  void NewLine();

  std::uint8_t mode_;
  VideoMemory video_{};
  bool videoWritten_ = false;
  std::uint64_t refreshes_ = 0;

  DacTable dac_{};
  std::uint8_t dacIndex_ = 0;
  int dacComponent_ = 0;

  std::array<char, kTextColumns * kTextRows> text_{};
  int cursorRow_ = 0;
  int cursorColumn_ = 0;

  std::array<std::uint16_t, kKeyQueueSize> keys_{};
  std::size_t keyCount_ = 0;

  std::uint32_t freeMemory_;
  std::vector<std::unique_ptr<Block>> blocks_;

  std::string standardOutput_;
  std::vector<PcObserver*> observers_;
};

}  // namespace cloudplane

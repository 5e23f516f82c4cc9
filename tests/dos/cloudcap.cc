// CLOUDCAP.COM N: the program on DOS, stopped after the frame with
// FrameCounter N, which it saves as SCREEN.BIN: the 64,000 bytes of mode 13h
// video memory, then the 768 DAC values read back through ports 3C7h/3C9h.
// Built for the tests only. Exit codes: 0 saved, 4 bad command line, 5 the
// frame never came, 6 the file could not be written.
#include <cstdint>

#include "dos/interrupts.h"
#include "driver/demo.h"
#include "tests/dos/command_tail.h"
#include "tests/dos/frame_watch.h"

namespace cloudplane::dos {
namespace {

inline constexpr std::uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr std::uint16_t kScreenBytes = kScreenPixels;
inline constexpr int kNeverShownExit = 5;
inline constexpr int kWriteFailedExit = 6;

// Writes the screen and DAC to a temporary file, then renames it, so that
// SCREEN.BIN is either complete or absent.
bool SaveScreen() {
  static constexpr char kTemporary[] = "SCREEN.TMP";
  static constexpr char kFinal[] = "SCREEN.BIN";
  const std::uint16_t handle = CreateFile(kTemporary);
  if (handle == 0) return false;

  // DOS takes buffers in the program's own segment: copy through one.
  static std::uint8_t buffer[4000];
  bool written = true;
  const std::uint8_t* const video = AtLinear(kVideoWindow);
  for (std::size_t at = 0; at < kScreenBytes && written; at += sizeof buffer) {
    for (std::size_t i = 0; i < sizeof buffer; ++i) buffer[i] = video[at + i];
    written = WriteHandle(handle, buffer, sizeof buffer);
  }
  PortOut(kDacReadIndexPort, 0);
  for (std::uint16_t i = 0; i < 768; ++i) buffer[i] = PortIn(kDacDataPort);
  written = written && WriteHandle(handle, buffer, 768);

  if (!CloseHandle(handle) || !written) {
    DeleteFile(kTemporary);
    return false;
  }
  DeleteFile(kFinal);
  return RenameFile(kTemporary, kFinal);
}

// Saves the wanted frame and ends the run there.
class CapturingPc final : public FrameWatchingPc {
 public:
  explicit CapturingPc(std::int32_t wanted) : wanted_(wanted) {}
  bool Saved() const { return saved_; }
  bool Failed() const { return failed_; }

 private:
  bool OnFrame(std::int32_t frameCounter) override {
    if (frameCounter != wanted_) return false;
    saved_ = SaveScreen();
    failed_ = !saved_;
    return true;
  }

  std::int32_t wanted_;
  bool saved_ = false;
  bool failed_ = false;
};

}  // namespace
}  // namespace cloudplane::dos

extern "C" int DosMain() {
  using namespace cloudplane::dos;
  std::int32_t wanted = 0;
  if (!CommandNumber(wanted)) return UsageError("usage: CLOUDCAP frame (a FrameCounter, -1499 to 1551)");
  ShrinkToImage();
  CapturingPc pc(wanted);
  const int exitCode = cloudplane::RunDemo(pc);
  if (pc.Failed()) return kWriteFailedExit;
  if (exitCode == 0 && !pc.Saved()) return kNeverShownExit;
  return exitCode;
}

// CLOUDKEY.COM: the program on DOS with a key typed ahead (put in the BIOS
// queue before the run). Writes on standard output how many frames were
// shown and whether the key is still queued after the run, as
// "frames shown: N, key waiting: yes|no" and CR LF. Built for the tests
// only. Exit codes: the program's, 8 the key could not be queued.
#include <cstdint>
#include <string_view>

#include "dos/interrupts.h"
#include "tests/dos/frame_watch.h"

namespace cloudplane::dos {
namespace {

inline constexpr std::uint16_t kEnterKey = 0x1C0D;
inline constexpr int kNoKeyExit = 8;

class CountingPc final : public FrameWatchingPc {
  bool OnFrame(std::int32_t) override { return false; }
};

void WriteLine(int frames, bool keyWaiting) {
  char line[48] = "frames shown: ";
  std::uint16_t at = 14;
  char digits[8];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + frames % 10);
    frames /= 10;
  } while (frames > 0 && count < 8);
  while (count > 0) line[at++] = digits[--count];
  const std::string_view tail = keyWaiting ? ", key waiting: yes\r\n" : ", key waiting: no\r\n";
  for (const char c : tail) line[at++] = c;
  WriteHandle(1, line, at);
}

}  // namespace
}  // namespace cloudplane::dos

extern "C" int DosMain() {
  using namespace cloudplane::dos;
  ShrinkToImage();
  if (!StoreKeystroke(kEnterKey)) return kNoKeyExit;
  CountingPc pc;
  const int exitCode = cloudplane::RunDemo(pc);
  WriteLine(pc.FramesShown(), KeystrokeWaiting());
  return exitCode;
}

#include "host/terminal/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/platform/errors.h"
#include "host/platform/signals.h"
#include "host/process/exit_codes.h"
#include "host/process/steady_clock.h"
#include "host/session.h"
#include "host/terminal/picture_slot.h"
#include "host/terminal/terminal_keyboard.h"
#include "host/terminal/terminal_output.h"
#include "host/terminal/terminal_restore.h"
#include "host/terminal/terminal_view.h"
#include "host/terminal/terminal_writer.h"
#include "host/terminal/wake_pipe.h"
#include "machine/bios_keys.h"
#include "machine/virtual_pc.h"
#include "screen/screen_pixels.h"
#include "screen/shown_frame.h"

namespace cloudplane {
namespace {

// The emulation side: paces the refreshes in mode 13h, hands each newly
// drawn screen and the console text to the writer, and turns keys read from
// the terminal into a waiting keystroke (Enter: the program only asks
// whether one is waiting).
class TerminalFeed final : public FrameObserver {
 public:
  TerminalFeed(VirtualPc& pc, PictureSlot& slot, TerminalKeyboard& keyboard, std::optional<double> fps)
      : pc_(pc), slot_(slot), keyboard_(keyboard), screen_(kScreenPixels) {
    if (fps) pacer_.emplace(*fps, clock_);
  }

  void OnFrame(const ShownFrame& frame) override {
    if (pc_.Mode() == kModeGraphics) {
      if (pacer_) pacer_->Wait();
      if (frame.VideoWritten()) {
        std::copy_n(frame.Xrgb(), screen_.size(), screen_.begin());
        slot_.Publish(screen_);
      }
    }
    if (keyboard_.TakeKeys() && pc_.KeysQueued() == 0) pc_.QueueKey(kEnterKeystroke);
  }

  void OnConsole(std::string_view text) override { slot_.PostText(text); }

 private:
  VirtualPc& pc_;
  PictureSlot& slot_;
  TerminalKeyboard& keyboard_;
  PictureSlot::Screen screen_;
  SteadyClock clock_;
  std::optional<Pacer> pacer_;
};

ColourMode ColourModeOfEnvironment() {
  const char* colorterm = std::getenv("COLORTERM");
  const char* term = std::getenv("TERM");
  return ColourModeFor(colorterm != nullptr ? colorterm : "", term != nullptr ? term : "");
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  int fd;
};

void PrintStats(const TerminalStats& stats) {
  const int frames = stats.framesDrawn;
  std::fprintf(
      stderr, "terminal: %d frames drawn, %d dropped, %llu bytes written (%llu a frame)\n", frames, stats.framesDropped,
      static_cast<unsigned long long>(stats.bytesWritten),
      static_cast<unsigned long long>(frames > 0 ? stats.bytesWritten / static_cast<std::uint64_t>(frames) : 0));
}

}  // namespace

int RunTerminal(const Options& options) {
  InstallStopSignals();
  std::string error;
  const Descriptor output{OpenTerminalOutput(error)};
  if (output.fd < 0) {
    PrintError("--terminal needs a terminal to draw in: " + error);
    return kExitFailure;
  }
  const WakePipe wake;
  if (!wake.Ok()) {
    PrintError("--terminal: cannot make a pipe");
    return kExitFailure;
  }
  InstallCrashRestore();
  TerminalKeyboard keyboard;
  std::optional<ResizeWatch> resizeWatch(std::in_place, wake);
  PictureSlot slot([&wake] { wake.Notify(); });
  ClassicTerminalView view(slot);
  TerminalWriter writer(output.fd, view, slot, ColourModeOfEnvironment(), wake);
  if (!writer.Start(error)) {
    PrintError(error);
    return kExitFailure;
  }

  // On the heap: its video memory is too big for a small stack.
  const auto pc = std::make_unique<VirtualPc>(options.freeMemory);
  TerminalFeed feed(*pc, slot, keyboard, options.fps);
  bool ended = false;
  SessionHost host;
  host.echoConsole = false;  // the writer shows it on the terminal
  host.runEnded = [&] {
    if (ended) return;
    ended = true;
    writer.Stop();
    resizeWatch.reset();
    keyboard.Restore();
    if (options.stats) PrintStats(writer.Stats());
  };
  const int exitCode = RunSession(options, *pc, {&feed}, host);
  host.runEnded();
  return exitCode;
}

}  // namespace cloudplane

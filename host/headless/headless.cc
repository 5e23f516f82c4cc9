#include "host/headless/headless.h"

#include <memory>
#include <optional>

#include "host/platform/signals.h"
#include "host/platform/stdin_keyboard.h"
#include "host/process/steady_clock.h"
#include "host/session.h"
#include "machine/bios_keys.h"
#include "machine/virtual_pc.h"

namespace cloudplane {
namespace {

// The headless host's observer of the emulated PC: paces the refreshes when
// asked to and turns a byte waiting on stdin, if that is the keyboard, into
// a waiting keystroke (Enter: which one doesn't matter to the program, which
// only asks whether one is waiting).
class HeadlessFeed final : public FrameObserver {
 public:
  HeadlessFeed(VirtualPc& pc, const StdinKeyboard* keyboard, std::optional<double> fps) : pc_(pc), keyboard_(keyboard) {
    if (fps) pacer_.emplace(*fps, clock_);
  }

  void OnFrame(const ShownFrame& /*frame*/) override {
    if (pacer_) pacer_->Wait();
    if (keyboard_ != nullptr && pc_.KeysQueued() == 0 && keyboard_->ByteWaiting()) pc_.QueueKey(kEnterKeystroke);
  }

 private:
  VirtualPc& pc_;
  const StdinKeyboard* keyboard_;  // none with --keyboard none
  SteadyClock clock_;
  std::optional<Pacer> pacer_;
};

}  // namespace

int RunHeadless(const Options& options) {
  InstallStopSignals();
  std::optional<StdinKeyboard> keyboard;
  if (options.keyboard == KeyboardSource::kStdin) keyboard.emplace();
  // On the heap: its video memory is too big for a small stack.
  const auto pc = std::make_unique<VirtualPc>(options.freeMemory);
  HeadlessFeed feed(*pc, keyboard ? &*keyboard : nullptr, options.fps);
  return RunSession(options, *pc, {&feed});
}

}  // namespace cloudplane

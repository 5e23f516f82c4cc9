#include "host/headless/headless.h"

#include <chrono>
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

// Asking stdin is a system call, and an unpaced run refreshes every couple
// of microseconds: it is asked at the first refresh and then at most this
// often (no keystroke reaches a process sooner than that matters).
constexpr std::chrono::nanoseconds kKeyboardInterval = std::chrono::milliseconds(1);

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
    if (keyboard_ == nullptr || pc_.KeysQueued() != 0) return;
    if (!pacer_) {
      const std::chrono::nanoseconds now = clock_.Now();
      if (asked_ && now - lastAsked_ < kKeyboardInterval) return;
      asked_ = true;
      lastAsked_ = now;
    }
    if (keyboard_->ByteWaiting()) pc_.QueueKey(kEnterKeystroke);
  }

 private:
  VirtualPc& pc_;
  const StdinKeyboard* keyboard_;  // none with --keyboard none
  SteadyClock clock_;
  std::optional<Pacer> pacer_;
  bool asked_ = false;  // whether stdin was asked yet, and when
  std::chrono::nanoseconds lastAsked_{};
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

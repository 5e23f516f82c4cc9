#include "host/window_host.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "host/exit_codes.h"
#include "host/pacer.h"
#include "host/screen_pixels.h"
#include "host/sdl_keys.h"
#include "host/session.h"
#include "host/signals.h"
#include "host/window_mailbox.h"
#include "host/window_view.h"
#include "machine/virtual_pc.h"

namespace cloudplane {
namespace {

// What closing the window and a stop signal type; the program only asks
// whether a keystroke is waiting.
constexpr std::uint16_t kEscapeKeystroke = 0x011B;

// The emulation thread's side: paces the refreshes in mode 13h, hands each
// newly drawn screen to the window and queues the keys it was given.
class WindowFeed final : public PcObserver {
 public:
  WindowFeed(VirtualPc& pc, WindowMailbox& mailbox, std::optional<double> fps)
      : pc_(pc), mailbox_(mailbox), canvas_(kScreenPixels) {
    if (fps) pacer_.emplace(*fps, clock_);
  }

  void OnRefresh(const VirtualPc& /*pc*/, bool videoWritten) override {
    if (pc_.Mode() == kModeGraphics) {
      if (pacer_) pacer_->Wait();
      if (videoWritten) {
        ScreenToXrgb(pc_.Video(), pc_.Dac(), canvas_.data());
        mailbox_.PublishScreen(canvas_);
      }
      if (!shown_) {
        mailbox_.RequestShow();
        shown_ = true;
      }
    }
    for (const std::uint16_t key : mailbox_.TakeKeys()) pc_.QueueKey(key);
    if (pc_.KeysQueued() == 0 && StopSignal() != 0) pc_.QueueKey(kEscapeKeystroke);
  }

 private:
  VirtualPc& pc_;
  WindowMailbox& mailbox_;
  WindowMailbox::Screen canvas_;
  SteadyClock clock_;
  std::optional<Pacer> pacer_;
  bool shown_ = false;
};

// The window thread's side: events in, pictures out, until the run ends.
class WindowLoop {
 public:
  WindowLoop(WindowView& view, WindowMailbox& mailbox)
      : view_(view),
        mailbox_(mailbox),
        screen_(kScreenPixels),
        // A little under the display's period, so a present that waited for
        // vsync never makes the next one miss its own.
        minInterval_(
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(0.9 / view.DisplayHz()))) {}

  void Run() {
    while (!mailbox_.Finished()) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, WaitMilliseconds())) {
        do {
          Handle(event);
        } while (SDL_PollEvent(&event));
      }
      if (mailbox_.TakeShowRequest()) view_.Show();
      const Clock::time_point now = Clock::now();
      if (now >= nextPresent_ && mailbox_.TakeScreen(screen_)) {
        haveScreen_ = true;
        redraw_ = true;
      }
      if (redraw_ && haveScreen_ && view_.Shown()) {
        view_.Draw(screen_.data());
        redraw_ = false;
        nextPresent_ = Clock::now() + minInterval_;
      }
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Sleep until an event, or until a screen that is already waiting may be
  // presented.
  int WaitMilliseconds() const {
    if (!mailbox_.ScreenWaiting()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextPresent_ - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }

  void Handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      if (!closeRequested_) mailbox_.PostKey(kEscapeKeystroke);
      closeRequested_ = true;
    } else if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
               event.type == SDL_RENDER_DEVICE_RESET) {
      redraw_ = true;  // resized, exposed, moved between displays, or the renderer lost its textures
    } else if (event.type == SDL_KEYDOWN) {
      const SDL_Scancode scancode = event.key.keysym.scancode;
      const std::uint16_t modifiers = event.key.keysym.mod;
      if (IsHostHotkey(scancode, modifiers)) {
        if (event.key.repeat == 0) view_.ToggleFullscreen();
        redraw_ = true;
      } else if (const auto keystroke = BiosKeystroke(scancode, modifiers)) {
        mailbox_.PostKey(*keystroke);
      }
    }
  }

  WindowView& view_;
  WindowMailbox& mailbox_;
  WindowMailbox::Screen screen_;
  Clock::duration minInterval_;
  Clock::time_point nextPresent_{};
  bool haveScreen_ = false;
  bool redraw_ = false;
  bool closeRequested_ = false;
};

}  // namespace

int RunWindow(const Options& options) {
  InstallStopSignals();
  std::string error;
  std::unique_ptr<WindowView> view = WindowView::Open(options.scale, options.fullscreen, error);
  if (!view) {
    std::fprintf(stderr, "cloudplane: cannot open a window: %s; try --headless\n", error.c_str());
    return kExitFailure;
  }
  // An event of its own wakes the window thread when the emulation has news.
  const Uint32 wakeEvent = SDL_RegisterEvents(1);
  WindowMailbox mailbox([wakeEvent] {
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
  });

  VirtualPc pc(options.freeMemory);
  WindowFeed feed(pc, mailbox, options.fps);
  std::thread emulation([&] { mailbox.Finish(RunSession(options, pc, {&feed})); });
  WindowLoop(*view, mailbox).Run();
  emulation.join();
  view.reset();  // the window closes with the text mode back
  return *mailbox.Finished();
}

}  // namespace cloudplane

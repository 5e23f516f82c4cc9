// The window module (window_module.h): Window (host/window/window.h) on
// SDL2, with a WindowView of either kind for the picture and sdl_keys for
// the keyboard, behind the module's table.
#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/window/sdl/own_console.h"
#include "host/window/sdl/sdl_keys.h"
#include "host/window/sdl/sdl_video.h"
#include "host/window/sdl/window_view.h"
#include "host/window/sdl/x_window_system.h"
#include "host/window/window.h"
#include "host/window/window_module.h"

namespace cloudplane {
namespace {

class SdlWindow final : public Window {
 public:
  SdlWindow(std::unique_ptr<WindowView> view, Uint32 wakeEvent) : view_(std::move(view)), wakeEvent_(wakeEvent) {}

  // Needs room for at least one event, since the first is translated before capacity is checked. A
  // return of 0 doesn't prove the timeout passed: a wake event, or one Translate rejects, also
  // ends the wait.
  int WaitEvents(int timeoutMs, WindowEvent* events, int capacity) override {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs) == 0) return 0;
    int count = 0;
    // A rejected event leaves count alone, so the next one reuses its slot. Capacity is tested
    // before polling, because a polled event is off the queue and would be lost without a slot.
    do {
      if (Translate(event, events[count])) ++count;
    } while (count < capacity && SDL_PollEvent(&event) != 0);
    return count;
  }

  void Wake() override {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
  }

  int Scale() const override { return view_->Scale(); }
  void Show() override { view_->Show(); }
  bool Shown() const override { return view_->Shown(); }
  void ToggleFullscreen() override { view_->ToggleFullscreen(); }
  void Draw(const std::uint32_t* screen, bool whole) override { view_->Draw(screen, whole); }
  void SetScaling(Scaling scaling) override { view_->SetScaling(scaling); }
  void DrawableSize(int& width, int& height) const override { view_->DrawableSize(width, height); }
  std::uint32_t* LockPicture(int width, int height, std::size_t& strideWords) override {
    return view_->LockPicture(width, height, strideWords);
  }
  void ShowPicture() override { view_->ShowPicture(); }
  double DisplayHz() const override { return view_->DisplayHz(); }
  bool PacedByDisplay() const override { return view_->PacedByDisplay(); }
  std::int64_t Presents() const override { return view_->Presents(); }
  void SetTitle(const char* title) override { view_->SetTitle(title); }
  void SetOverlay(const std::uint32_t* pixels, int width, int height) override {
    view_->SetOverlay(pixels, width, height);
  }
  bool Fullscreen() const override { return view_->Fullscreen(); }
  void WindowedSize(int& width, int& height) const override { view_->WindowedSize(width, height); }

 private:
  // The window's event for an SDL event; false for those it doesn't care
  // about (the wake event among them).
  bool Translate(const SDL_Event& event, WindowEvent& out) {
    using Kind = WindowEvent::Kind;
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
        view_->Gone(event)) {
      out = {Kind::kClose};
    } else if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
               event.type == SDL_RENDER_DEVICE_RESET) {
      out = {Kind::kRedraw};
    } else if (event.type == SDL_KEYDOWN) {
      const SDL_Scancode scancode = event.key.keysym.scancode;
      const std::uint16_t modifiers = event.key.keysym.mod;
      const bool repeat = event.key.repeat != 0;
      if (const HostKey hostKey = HostKeyFor(scancode, modifiers); hostKey != HostKey::kNone) {
        out = {Kind::kHostKey, 0, hostKey, repeat};
      } else if (const auto keystroke = BiosKeystroke(scancode, modifiers)) {
        out = {Kind::kKeystroke, *keystroke, HostKey::kNone, repeat};
      } else {
        return false;
      }
    } else {
      return false;
    }
    return true;
  }

  std::unique_ptr<WindowView> view_;
  Uint32 wakeEvent_;
};

}  // namespace
}  // namespace cloudplane

namespace cloudplane {
namespace {

// The module's table: each call on the window `open` made.
Window& Of(void* window) { return *static_cast<Window*>(window); }
const Window& Of(const void* window) { return *static_cast<const Window*>(window); }

void* OpenSdlWindow(const WindowSettings* settings, char* error, std::size_t errorSize) {
  std::string reason;
  std::unique_ptr<WindowView> view = settings->foreign
                                                    ? OpenForeignWindow(settings->foreignWindow, reason)
                                                    : OpenOwnWindow(*settings, reason);
  if (!view) {
    std::snprintf(error, errorSize, "%s", reason.c_str());
    return nullptr;
  }
  // Xlib would end the process itself when the display goes away.
  if (settings->lostDisplay != nullptr && VideoOnX11()) WatchXConnection(settings->lostDisplay);
  // An event of its own wakes the window thread when the emulation has news.
  const Uint32 wakeEvent = SDL_RegisterEvents(1);
  Window* window = new SdlWindow(std::move(view), wakeEvent);
  // With a window up, a console that Windows opened for the program is only
  // in the way.
  HideOwnConsole();
  return window;
}

constexpr WindowModuleApi kApi{
    ModuleHeaderOf<WindowModuleApi>(kWindowModule),
    OpenSdlWindow,
    [](void* window) { delete &Of(window); },
    [](void* window, int timeoutMs, WindowEvent* events, int capacity) {
      return Of(window).WaitEvents(timeoutMs, events, capacity);
    },
    [](void* window) { Of(window).Wake(); },
    [](const void* window) { return Of(window).Scale(); },
    [](void* window) { Of(window).Show(); },
    [](const void* window) { return Of(window).Shown() ? 1 : 0; },
    [](void* window) { Of(window).ToggleFullscreen(); },
    [](void* window, const std::uint32_t* screen, int whole) { Of(window).Draw(screen, whole != 0); },
    [](void* window, Scaling scaling) { Of(window).SetScaling(scaling); },
    [](const void* window, int* width, int* height) { Of(window).DrawableSize(*width, *height); },
    [](void* window, int width, int height, std::size_t* strideWords) {
      return Of(window).LockPicture(width, height, *strideWords);
    },
    [](void* window) { Of(window).ShowPicture(); },
    [](const void* window) { return Of(window).DisplayHz(); },
    [](const void* window) { return Of(window).PacedByDisplay() ? 1 : 0; },
    [](const void* window) { return Of(window).Presents(); },
    [](void* window, const char* title) { Of(window).SetTitle(title); },
    [](void* window, const std::uint32_t* pixels, int width, int height) {
      Of(window).SetOverlay(pixels, width, height);
    },
    [](const void* window) { return Of(window).Fullscreen() ? 1 : 0; },
    [](const void* window, int* width, int* height) { Of(window).WindowedSize(*width, *height); },
};

}  // namespace
}  // namespace cloudplane

CLOUDPLANE_MODULE_EXPORT const void* cloudplane_window_module() { return &cloudplane::kApi; }

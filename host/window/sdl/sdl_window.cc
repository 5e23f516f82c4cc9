// The window module's entry: Window (host/window/window.h) on SDL2, with
// WindowView for the picture and sdl_keys for the keyboard.
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/window/sdl/sdl_keys.h"
#include "host/window/sdl/window_view.h"
#include "host/window/window.h"
#include "host/window/window_module.h"

namespace cloudplane {
namespace {

class SdlWindow final : public Window {
 public:
  SdlWindow(std::unique_ptr<WindowView> view, Uint32 wakeEvent) : view_(std::move(view)), wakeEvent_(wakeEvent) {}

  std::vector<WindowEvent> WaitEvents(int timeoutMs) override {
    std::vector<WindowEvent> events;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs) == 0) return events;
    do {
      Translate(event, events);
    } while (SDL_PollEvent(&event) != 0);
    return events;
  }

  void Wake() override {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
  }

  void Show() override { view_->Show(); }
  bool Shown() const override { return view_->Shown(); }
  void ToggleFullscreen() override { view_->ToggleFullscreen(); }
  void Draw(const std::uint32_t* screen) override { view_->Draw(screen); }
  double DisplayHz() const override { return view_->DisplayHz(); }

 private:
  static void Translate(const SDL_Event& event, std::vector<WindowEvent>& events) {
    using Kind = WindowEvent::Kind;
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      events.push_back({Kind::kClose});
    } else if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
               event.type == SDL_RENDER_DEVICE_RESET) {
      events.push_back({Kind::kRedraw});
    } else if (event.type == SDL_KEYDOWN) {
      const SDL_Scancode scancode = event.key.keysym.scancode;
      const std::uint16_t modifiers = event.key.keysym.mod;
      const bool repeat = event.key.repeat != 0;
      if (const HostKey hostKey = HostKeyFor(scancode, modifiers); hostKey != HostKey::kNone) {
        events.push_back({Kind::kHostKey, 0, hostKey, repeat});
      } else if (const auto keystroke = BiosKeystroke(scancode, modifiers)) {
        events.push_back({Kind::kKeystroke, *keystroke, HostKey::kNone, repeat});
      }
    }
  }

  std::unique_ptr<WindowView> view_;
  Uint32 wakeEvent_;
};

}  // namespace
}  // namespace cloudplane

extern "C" __attribute__((visibility("default"))) cloudplane::Window* cloudplane_open_window_v1(
    const cloudplane::WindowSettings* settings, std::string* error) {
  std::unique_ptr<cloudplane::WindowView> view =
      cloudplane::WindowView::Open(settings->scale, settings->fullscreen, *error);
  if (!view) return nullptr;
  // An event of its own wakes the window thread when the emulation has news.
  const Uint32 wakeEvent = SDL_RegisterEvents(1);
  return new cloudplane::SdlWindow(std::move(view), wakeEvent);
}

// Another program's window on Windows (window_view.h): a screensaver's
// preview window (cloudplane.scr /p HWND), drawn into as it is, at its own
// size.
//
// A window of another process can't be subclassed, so SDL hears nothing of
// it: whether it is still there is asked at each event (the emulation's
// wake-ups come many times a second, to a hidden window of this program's
// own), and once it is gone drawing ends. (A child window of this
// program's inside it would hear of its end, but Wine doesn't show what
// another process draws in a child window.)
#include <SDL2/SDL.h>
#include <windows.h>

#include <cstdint>

#include "host/window/sdl/leak_check_off.h"
#include "host/window/sdl/sdl_video.h"
#include "host/window/sdl/x_window_system.h"

namespace cloudplane {
namespace {

class PreviewWindow final : public WindowView {
 public:
  PreviewWindow() = default;
  // The preview may be gone already.
  ~PreviewWindow() override = default;
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  bool Open(HWND preview, std::string& error) {
    if (IsWindow(preview) == 0) {
      error = "there is no such window";
      return false;
    }
    preview_ = preview;
    window_ = SDL_CreateWindowFrom(preview);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    if (!OpenCanvas(RendererDrawsOnCpu(), error)) return false;
    // SDL ends its wait for events with a message to its newest window,
    // which would go to the preview's owner; a hidden one of this
    // program's own, made last, takes them.
    wakeTarget_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (wakeTarget_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    return true;
  }

  int Scale() const override { return 1; }
  bool Seen() const override { return true; }
  bool Follow(const SDL_Event& /*event*/) override { return false; }
  void Show() override {}
  bool Shown() const override { return true; }
  void ToggleFullscreen() override {}
  void SetTitle(const char* /*title*/) override {}
  bool Fullscreen() const override { return false; }
  void WindowedSize(int& width, int& height) const override { SDL_GetWindowSize(window_, &width, &height); }
  // Another program's window need not wait for the display when it
  // presents (under Wine it never does): the clock paces it.
  bool PacedByDisplay() const override { return false; }

  bool Gone(const SDL_Event& /*event*/) override {
    gone_ = gone_ || IsWindow(preview_) == 0;
    return gone_;
  }

 private:
  bool ReadyToDraw() override { return !gone_ && IsWindow(preview_) != 0 && Fits(); }

  SDL_Window* wakeTarget_ = nullptr;
  HWND preview_ = nullptr;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<WindowView> OpenForeignWindow(std::uint64_t window, std::string& error) {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff libraryStartUp;
  if (!StartVideo(error)) return nullptr;
  auto view = std::make_unique<PreviewWindow>();
  // A window's handle is what the preview's owner hands over, as a number.
  if (!view->Open(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)),  // NOLINT(performance-no-int-to-ptr)
                  error)) {
    return nullptr;
  }
  return view;
}

}  // namespace cloudplane

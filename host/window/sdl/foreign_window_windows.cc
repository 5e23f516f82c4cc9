// Another program's window on Windows (window_view.h): a screensaver's
// preview window (cloudplane.scr /p HWND), drawn through a child window of
// this program's, made over the whole of the preview's client area.
//
// A window of another process can't be subclassed, so SDL would hear
// nothing of it; a child of it is this thread's own, gets its messages here,
// and goes away with it: its WM_DESTROY (passed on by SDL as a raw event)
// says the preview is gone, and drawing ends.
#include <SDL2/SDL_syswm.h>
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
  // The preview may be gone already, and its children with it.
  ~PreviewWindow() override = default;
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  bool Open(HWND parent, std::string& error) {
    RECT area{};
    if (GetClientRect(parent, &area) == 0) {
      error = "there is no such window";
      return false;
    }
    parent_ = parent;
    child_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, area.right - area.left,
                             area.bottom - area.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (child_ == nullptr) {
      error = "cannot make a window inside it";
      return false;
    }
    window_ = SDL_CreateWindowFrom(child_);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (!OpenCanvas(RendererDrawsOnCpu(), error)) return false;
    // SDL ends its wait for events with a message to its newest window; a
    // hidden one of its own, made last, takes them.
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

  bool Gone(const SDL_Event& event) override {
    if (gone_) return true;
    if (event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_WINDOWS &&
        event.syswm.msg->msg.win.msg == WM_DESTROY && event.syswm.msg->msg.win.hwnd == child_) {
      gone_ = true;
    }
    gone_ = gone_ || IsWindow(parent_) == 0;
    return gone_;
  }

 private:
  bool ReadyToDraw() override { return !gone_ && IsWindow(child_) != 0 && Fits(); }

  SDL_Window* wakeTarget_ = nullptr;
  HWND parent_ = nullptr;
  HWND child_ = nullptr;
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

// The window of its own (window_view.h): SDL creates it, and it follows the
// user's resizes, fullscreen and the host's Show().
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "display/services.h"
#include "host/window/sdl/bare_fullscreen.h"
#include "host/window/sdl/every_monitor.h"
#include "host/window/sdl/leak_check_off.h"
#include "host/window/sdl/sdl_video.h"
#include "host/window/sdl/window_view.h"
#include "host/window/sdl/x_window_system.h"
#include "screen/picture_layout.h"

namespace cloudplane {
namespace {

class OwnWindow final : public WindowView {
 public:
  OwnWindow() = default;
  ~OwnWindow() override {
    // cppcheck-suppress unusedVariable
    const LeakCheckOff libraryShutDown;
    canvas_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;

  bool Open(const WindowSettings& settings, std::string& error) {
    // Asked before the window is made: a GL renderer made on it would make
    // SDL make it again.
    const bool onCpu = RendererDrawsOnCpu();
    if (settings.everyMonitor) {
      const MonitorCover cover = CoverMonitors(DesktopMonitors());
      if (cover.window.width > 0 && cover.window.height > 0) return OpenOverEveryMonitor(cover, onCpu, error);
    }
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The first display, where SDL centres a window; the area its panels
    // leave free, or the whole display when the system doesn't say.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
      SDL_GetDisplayBounds(0, &usable);
    }
    const PictureRect area{usable.x, usable.y, usable.w, usable.h};
    WindowPlace place = PlaceWindow(settings.scale, area);
    window_ = SDL_CreateWindow("cloudplane", place.rect.x, place.rect.y, place.rect.width, place.rect.height, flags);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    // On X the window manager puts the frame's corner where the window is
    // placed: placed by the frame it tells, the whole frame is centred and
    // on the screen, the scale shrunk until it fits.
    if (const auto frame = AskFrameExtents(window_)) {
      place = PlaceWindow(settings.scale, area, *frame);
      SDL_SetWindowSize(window_, place.rect.width, place.rect.height);
      SDL_SetWindowPosition(window_, place.frame.x, place.frame.y);
    }
    scale_ = place.scale;
    windowedWidth_ = place.rect.width;
    windowedHeight_ = place.rect.height;
    SetIcon(settings);
    if (!OpenCanvas(onCpu, error)) return false;
    canvas_->SetScaling(settings.scaling);
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight * 6 / 10);
    // A window manager keeps the window within what the canvas can draw to.
    int maxWidth = 0;
    int maxHeight = 0;
    canvas_->Limits(maxWidth, maxHeight);
    if (maxWidth < std::numeric_limits<int>::max() && maxHeight < std::numeric_limits<int>::max()) {
      SDL_SetWindowMaximumSize(window_, maxWidth, maxHeight);
    }
    ShowPointerUnlessFullscreen();
    // A window fully covered by others draws nothing.
    WatchVisibility(window_);
    return true;
  }

  int Scale() const override { return scale_; }

  void Show() override {
    // Placed again: a scaled display may have moved it as it was made.
    if (cover_) PlaceOver(window_, cover_->window);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // Mapped now: where no window manager makes a fullscreen window cover the
    // display, it is made to here.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) bareFullscreen_.Cover(window_);
    shown_ = true;
  }

  bool Shown() const override { return shown_; }

  void ToggleFullscreen() override {
    if (cover_) return;
    const bool full = Fullscreen();
    if (!full) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) {
      bareFullscreen_.Uncover(window_);
    } else {
      bareFullscreen_.Cover(window_);
    }
    ShowPointerUnlessFullscreen();
  }

  bool Gone(const SDL_Event& /*event*/) override { return false; }

  const std::vector<PictureRect>& Monitors() const override {
    static const std::vector<PictureRect> kNone;
    return cover_ ? cover_->pictures : kNone;
  }

  bool Seen() const override {
    return shown_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0 &&
           visibility_.Seen();
  }

  bool Follow(const SDL_Event& event) override {
    if (event.type == SDL_WINDOWEVENT) {
      const Uint8 kind = event.window.event;
      return kind == SDL_WINDOWEVENT_MINIMIZED || kind == SDL_WINDOWEVENT_RESTORED ||
             kind == SDL_WINDOWEVENT_HIDDEN || kind == SDL_WINDOWEVENT_SHOWN;
    }
    // On X its own map state too: a window manager that iconifies a
    // fullscreen window unmaps it without SDL telling.
    return SeenAs(event, window_, visibility_);
  }

  void SetTitle(const char* title) override {
    // cppcheck-suppress unusedVariable
    const LeakCheckOff atomNames;
    SDL_SetWindowTitle(window_, title);
    SetXTitle(window_, title);
  }

  bool Fullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

  void WindowedSize(int& width, int& height) const override {
    if (Fullscreen() && windowedWidth_ > 0) {
      width = windowedWidth_;
      height = windowedHeight_;
      return;
    }
    SDL_GetWindowSize(window_, &width, &height);
  }

 private:
  // Borderless over the whole desktop and above every other window, never
  // fullscreen (which is one monitor), the pointer hidden.
  bool OpenOverEveryMonitor(const MonitorCover& cover, bool onCpu, std::string& error) {
    window_ = SDL_CreateWindow("cloudplane", cover.window.x, cover.window.y, cover.window.width, cover.window.height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                   SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SKIP_TASKBAR);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    PlaceOver(window_, cover.window);
    cover_ = cover;
    windowedWidth_ = cover.window.width;
    windowedHeight_ = cover.window.height;
    if (!OpenCanvas(onCpu, error)) return false;
    SDL_ShowCursor(SDL_DISABLE);
    WatchVisibility(window_);
    return true;
  }

  bool ReadyToDraw() override {
    if (Fits()) return true;
    // Over every monitor it keeps its place, undrawn.
    if (!cover_) Shrink();
    return false;
  }

  // Made larger than the canvas can draw to: back to fit the display (and
  // the canvas's limit, in the window's own units, which HiDPI scales to the
  // drawable's). The next picture is drawn at the new size.
  void Shrink() {
    const Extent extent = CanvasExtent();
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    const auto fit = [](int size, int drawable, int limit) {
      return drawable > limit ? static_cast<int>(static_cast<long long>(size) * limit / drawable) : size;
    };
    int newWidth = fit(windowWidth, extent.width, extent.maxWidth);
    int newHeight = fit(windowHeight, extent.height, extent.maxHeight);
    SDL_Rect display{};
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0 && display.w > 0 &&
        display.h > 0) {
      newWidth = std::min(newWidth, display.w);
      newHeight = std::min(newHeight, display.h);
    }
    if (newWidth > 0 && newHeight > 0) SDL_SetWindowSize(window_, newWidth, newHeight);
  }

  void SetIcon(const WindowSettings& settings) {
    if (settings.icon == nullptr || settings.iconSide <= 0) return;
    // SDL copies the pixels into the window system's icon; the surface only
    // lends them for that call.
    void* pixels =
        const_cast<std::uint32_t*>(settings.icon);  // NOLINT(cppcoreguidelines-pro-type-const-cast): read only
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, settings.iconSide, settings.iconSide, 32,
                                                           settings.iconSide * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  void ShowPointerUnlessFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
  }

  int scale_ = 1;
  bool shown_ = false;
  // Over every monitor (WindowSettings::everyMonitor): where, and each
  // monitor's picture.
  std::optional<MonitorCover> cover_;
  XVisibility visibility_;
  // The window's size before fullscreen (as it opened, if it opened so).
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;
  BareFullscreen bareFullscreen_;
};

}  // namespace

std::unique_ptr<WindowView> OpenOwnWindow(const WindowSettings& settings, std::string& error) {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff libraryStartUp;
  if (!StartVideo(error) || !TrueColourDisplay(error)) return nullptr;
  auto window = std::make_unique<OwnWindow>();
  if (!window->Open(settings, error)) return nullptr;
  return window;
}

}  // namespace cloudplane

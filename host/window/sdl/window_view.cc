#include "host/window/sdl/window_view.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define CLOUDPLANE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLOUDPLANE_LSAN 1
#endif
#endif
#if CLOUDPLANE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include "display/services.h"
#include "host/window/sdl/foreign_window.h"
#include "host/window/sdl/x_display.h"
#include "screen/picture_layout.h"

namespace cloudplane {

namespace {

// SDL loads the X, D-Bus and GL driver libraries, which keep memory of their
// own (D-Bus at start, the GL driver's caches at the first draws) to the end
// of the process and are unloaded before the leak check runs; LeakSanitizer
// would report that memory as leaks of this program. Allocations made on this
// thread while a LeakCheckOff lives are not reported. It guards the calls
// into SDL only; outside sanitizer builds it does nothing. cppcheck takes
// each guard for an unused variable; its lifetime is its use.
class LeakCheckOff {
 public:
#if CLOUDPLANE_LSAN
  LeakCheckOff() { __lsan_disable(); }
  ~LeakCheckOff() { __lsan_enable(); }
#else
  // Bodies of their own, not defaults: a trivial guard would be an unused variable.
  LeakCheckOff() {}   // NOLINT(modernize-use-equals-default)
  ~LeakCheckOff() {}  // NOLINT(modernize-use-equals-default)
#endif
  LeakCheckOff(const LeakCheckOff&) = delete;
  LeakCheckOff& operator=(const LeakCheckOff&) = delete;
};

// The video drivers that put a window on a screen, in SDL's order. SDL would
// otherwise fall back to its offscreen driver and "succeed" with no display
// at all. Wayland is tried only in a Wayland session: its library complains
// on stderr when there is none. SDL_VIDEODRIVER in the environment wins.
std::string ScreenDrivers() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool waylandSession = wayland != nullptr && *wayland != '\0';
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !waylandSession) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  return drivers;
}

bool NoDisplayNamed() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
}

}  // namespace

bool WindowView::StartVideo(std::string& error) {
  // SIGINT and SIGTERM belong to the host (host/signals.h), not to SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Windows: sized in points and drawn in pixels, as with ALLOW_HIGHDPI
  // elsewhere, rather than a low-resolution picture that the system blurs
  // up on a scaled display; and main() is the program's own, not SDL's.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
#if defined(_WIN32)
  SDL_SetMainReady();
#endif
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, ScreenDrivers().c_str(), SDL_HINT_DEFAULT);
  // SDL would only say that no driver is available.
  error = XDisplayProblem();
  if (!error.empty()) return false;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    if (NoDisplayNamed()) error = "DISPLAY is not set (" + error + ")";
    SDL_Quit();
    return false;
  }
  return true;
}

std::unique_ptr<WindowView> WindowView::Open(const WindowSettings& settings, std::string& error) {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff libraryStartUp;
  if (!StartVideo(error)) return nullptr;
  std::unique_ptr<WindowView> view(new WindowView());
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The first display, where SDL centres a window; the area its panels
  // leave free, or the whole display when the system doesn't say.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    SDL_GetDisplayBounds(0, &usable);
  }
  const WindowPlace place = PlaceWindow(settings.scale, PictureRect{usable.x, usable.y, usable.w, usable.h});
  view->scale_ = place.scale;
  view->window_ =
      SDL_CreateWindow("cloudplane", place.rect.x, place.rect.y, place.rect.width, place.rect.height, flags);
  if (view->window_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  view->SetIcon(settings);
  if (!view->StartRenderer(error)) return nullptr;
  SDL_SetWindowMinimumSize(view->window_, kScreenWidth / 2, kScreenHeight * 6 / 10);
  // A window manager keeps the window within what the renderer can draw to.
  if (view->maxTextureWidth_ > 0 && view->maxTextureHeight_ > 0) {
    SDL_SetWindowMaximumSize(view->window_, view->maxTextureWidth_, view->maxTextureHeight_);
  }
  view->ShowPointerUnlessFullscreen();
  return view;
}

std::unique_ptr<WindowView> WindowView::OpenForeign(std::uint64_t window, std::string& error) {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff libraryStartUp;
  if (!StartVideo(error)) return nullptr;
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") {
    error = "drawing into another client's window needs an X display";
    return nullptr;
  }
  if (!FindForeignWindow(window, error)) return nullptr;
  std::unique_ptr<WindowView> view(new WindowView());
  view->foreign_ = true;
  // The owner chose the window's visual; SDL's GL renderer draws into it
  // when told it may.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  // An X window id is what SDL takes as a foreign window's handle.
  view->window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
      static_cast<std::uintptr_t>(window)));
  if (view->window_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  if (!WatchForeignWindow(view->window_, window, error) || !view->StartRenderer(error)) return nullptr;
  // SDL ends its wait for events by sending an event to its newest window,
  // and X delivers one sent to a foreign window to that window's owner. A
  // window of its own, never shown, made last, takes the wake-ups instead.
  view->wakeTarget_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (view->wakeTarget_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  view->shown_ = true;
  return view;
}

bool WindowView::StartRenderer(std::string& error) {
  // Vsync keeps presents in step with the display; the emulation runs on
  // its own thread, so a blocking present never slows it down.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  // A foreign window's visual may suit no GL context; SDL's own pixels do.
  if (renderer_ == nullptr && foreign_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr) {
    screen_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  }
  if (screen_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureWidth_ = info.max_texture_width;
    maxTextureHeight_ = info.max_texture_height;
  }
  return true;
}

void WindowView::SetIcon(const WindowSettings& settings) {
  if (settings.icon == nullptr || settings.iconSide <= 0) return;
  // SDL copies the pixels into the window system's icon; the surface only
  // lends them for that call.
  void* pixels = const_cast<std::uint32_t*>(settings.icon);  // NOLINT(cppcoreguidelines-pro-type-const-cast): read only
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, settings.iconSide, settings.iconSide, 32,
                                                         settings.iconSide * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void WindowView::ShowPointerUnlessFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
}

WindowView::~WindowView() {
  // A foreign window may be gone already; tearing the renderer down would
  // talk to X about it. The process is about to end, which frees it all.
  if (foreign_) return;
  // cppcheck-suppress unusedVariable
  const LeakCheckOff libraryShutDown;
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
  if (screen_ != nullptr) SDL_DestroyTexture(screen_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void WindowView::Show() {
  if (foreign_) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  // Mapped now: where no window manager makes a fullscreen window cover the
  // display, it is made to here.
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) bareFullscreen_.Cover(window_);
  shown_ = true;
}

void WindowView::ToggleFullscreen() {
  if (foreign_) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full) {
    bareFullscreen_.Uncover(window_);
  } else {
    bareFullscreen_.Cover(window_);
  }
  ShowPointerUnlessFullscreen();
}

double WindowView::DisplayHz() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60.0;
}

bool WindowView::PrepareIntermediate(int scale) {
  if (intermediate_ != nullptr && scale == intermediateScale_) return true;
  if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
  intermediate_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, scale * kScreenWidth,
                                    scale * kScreenHeight);
  intermediateScale_ = scale;
  if (intermediate_ == nullptr) return false;
  SDL_SetTextureScaleMode(intermediate_, SDL_ScaleModeLinear);
  return true;
}

bool WindowView::WithinLimits(int width, int height) {
  if (maxTextureWidth_ <= 0 || maxTextureHeight_ <= 0) return true;
  if (width <= maxTextureWidth_ && height <= maxTextureHeight_) return true;
  // Another client's window is never resized from here: it stays undrawn.
  if (foreign_) return false;
  // Made larger than the renderer can draw to (no window manager stopped
  // it): drawing would crash the driver. Shrink it back to fit the display
  // (and the renderer's limit, in the window's own units, which HiDPI
  // scales to the drawable's), and draw once it has.
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  const auto fit = [](int size, int drawable, int limit) {
    return drawable > limit ? static_cast<int>(static_cast<long long>(size) * limit / drawable) : size;
  };
  int newWidth = fit(windowWidth, width, maxTextureWidth_);
  int newHeight = fit(windowHeight, height, maxTextureHeight_);
  SDL_Rect display{};
  if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0 && display.w > 0 &&
      display.h > 0) {
    newWidth = std::min(newWidth, display.w);
    newHeight = std::min(newHeight, display.h);
  }
  SDL_SetWindowSize(window_, newWidth, newHeight);
  return false;
}

void WindowView::Draw(const std::uint32_t* screen) {
  if (foreign_ && ForeignWindowGone()) return;
  // cppcheck-suppress unusedVariable
  const LeakCheckOff driverCaches;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (!WithinLimits(width, height)) return;
  SDL_UpdateTexture(screen_, nullptr, screen, kScreenWidth * static_cast<int>(sizeof *screen));
  const PictureRect picture = FitPicture(width, height);
  const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};

  // Whole-number nearest-neighbour first, so the linear pass only softens
  // the edges of the big pixels, never the pixels themselves.
  const bool scaled =
      PrepareIntermediate(IntermediateScale(picture.width, picture.height, maxTextureWidth_, maxTextureHeight_));
  if (scaled) {
    SDL_SetRenderTarget(renderer_, intermediate_);
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, scaled ? intermediate_ : screen_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void WindowView::DrawableSize(int& width, int& height) const {
  width = 0;
  height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
}

std::uint32_t* WindowView::LockPicture(int width, int height, std::size_t& strideWords) {
  if (foreign_ && ForeignWindowGone()) return nullptr;
  // cppcheck-suppress unusedVariable
  const LeakCheckOff driverCaches;
  if (picture_ == nullptr || width != pictureWidth_ || height != pictureHeight_) {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    pictureWidth_ = picture_ != nullptr ? width : 0;
    pictureHeight_ = picture_ != nullptr ? height : 0;
    if (picture_ == nullptr) return nullptr;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return nullptr;
  pictureLocked_ = true;
  strideWords = static_cast<std::size_t>(pitch) / sizeof(std::uint32_t);
  return static_cast<std::uint32_t*>(pixels);
}

void WindowView::ShowPicture() {
  if (!pictureLocked_) return;
  // cppcheck-suppress unusedVariable
  const LeakCheckOff driverCaches;
  SDL_UnlockTexture(picture_);
  pictureLocked_ = false;
  const SDL_Rect target{0, 0, pictureWidth_, pictureHeight_};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, picture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace cloudplane

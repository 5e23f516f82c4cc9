// The window's memory as its canvas (window_canvas.h): SDL's framebuffer for
// the window, drawn by the program.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "display/services.h"
#include "host/window/sdl/canvas_overlay.h"
#include "host/window/sdl/window_canvas.h"
#include "screen/presentation.h"

namespace cloudplane {
namespace {

class MemoryCanvas final : public WindowCanvas {
 public:
  explicit MemoryCanvas(SDL_Window* window) : window_(window) {}

  // The memory is as large as SDL holds the window to be, in pixels.
  void DrawableSize(int& width, int& height) const override { SDL_GetWindowSize(window_, &width, &height); }

  void Limits(int& maxWidth, int& maxHeight) const override {
    maxWidth = kMaxPresentedWidth;
    maxHeight = kMaxPresentedHeight;
  }

  void SetScaling(Scaling scaling) override { scaling_ = scaling; }

  void Draw(const std::uint32_t* screen, bool whole) override {
    int width = 0;
    int height = 0;
    DrawableSize(width, height);
    if (!presentation_ || presentation_->Width() != width || presentation_->Height() != height ||
        presentation_->ScalingMode() != scaling_) {
      presentation_.emplace(width, height, scaling_);
      whole = true;
    }
    // Only the screen rows that differ from the screen drawn before.
    const bool partial = !whole && screenShown_;
    int first = 0;
    int last = kScreenHeight - 1;
    if (partial) {
      while (first <= last && SameRow(screen, first)) ++first;
      while (last >= first && SameRow(screen, last)) --last;
      if (first > last) return;
    }
    std::size_t stride = 0;
    std::uint32_t* pixels = LockPicture(width, height, stride);
    if (pixels == nullptr) return;
    Presentation::LineSpan rows{0, height};
    if (!partial) {
      presentation_->Present(screen, pixels, stride);
    } else {
      rows = presentation_->PresentRows(screen, pixels, stride, first, last);
    }
    std::copy_n(screen, kScreenPixels, shown_.begin());
    Show(rows.first, rows.count);
    screenShown_ = true;
  }

  std::uint32_t* LockPicture(int width, int height, std::size_t& strideWords) override {
    // Made again at the window's new size after a resize, on this thread.
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr || surface_->w != width || surface_->h != height) return nullptr;
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return nullptr;
    locked_ = true;
    // A picture of another kind may now cover the exact view's.
    screenShown_ = false;
    // 0x00RRGGBB words are the memory's own pixels on a 24-bit X display;
    // any other layout gets them converted when shown.
    if (surface_->format->format == SDL_PIXELFORMAT_RGB888) {
      converted_.clear();
      strideWords = static_cast<std::size_t>(surface_->pitch) / sizeof(std::uint32_t);
      return static_cast<std::uint32_t*>(surface_->pixels);
    }
    converted_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    strideWords = static_cast<std::size_t>(width);
    return converted_.data();
  }

  void ShowPicture() override { Show(0, surface_ != nullptr ? surface_->h : 0); }

  void SetOverlay(const std::uint32_t* pixels, int width, int height) override {
    overlay_.Set(pixels, width, height);
    // What lay under the overlay before is drawn again with the next screen.
    screenShown_ = false;
  }

  bool PacedByDisplay() const override { return false; }
  std::int64_t Presents() const override { return presents_; }

 private:
  bool SameRow(const std::uint32_t* screen, int row) const {
    const std::size_t offset = static_cast<std::size_t>(row) * kScreenWidth;
    return std::memcmp(screen + offset, shown_.data() + offset, kScreenWidth * sizeof *screen) == 0;
  }

  // Puts rows [first, first + count) of the locked picture on the screen,
  // with the overlay over them.
  void Show(int first, int count) {
    if (!locked_ || surface_ == nullptr) return;
    locked_ = false;
    const int width = surface_->w;
    std::uint32_t* picture = nullptr;
    std::size_t stride = 0;
    if (converted_.empty()) {
      picture = static_cast<std::uint32_t*>(surface_->pixels);
      stride = static_cast<std::size_t>(surface_->pitch) / sizeof(std::uint32_t);
    } else {
      picture = converted_.data();
      stride = static_cast<std::size_t>(width);
    }
    if (!overlay_.Empty()) overlay_.BlendInto(picture, stride, width, surface_->h, first, count);
    bool ready = true;
    if (!converted_.empty() && count > 0) {
      auto* target = static_cast<std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(first) * surface_->pitch;
      ready = SDL_ConvertPixels(width, count, SDL_PIXELFORMAT_RGB888, converted_.data() + first * stride, width * 4,
                                surface_->format->format, target, surface_->pitch) == 0;
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (!ready || count <= 0) return;
    const SDL_Rect rows{0, first, width, count};
    if (SDL_UpdateWindowSurfaceRects(window_, &rows, 1) == 0) ++presents_;
  }

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  bool locked_ = false;
  std::vector<std::uint32_t> converted_;  // when the memory's pixels are laid out otherwise
  std::optional<Presentation> presentation_;
  Scaling scaling_ = Scaling::kSmooth;
  // The screen the picture in the memory shows, while it shows one.
  std::vector<std::uint32_t> shown_ = std::vector<std::uint32_t>(kScreenPixels);
  bool screenShown_ = false;
  CanvasOverlay overlay_;
  std::int64_t presents_ = 0;
};

}  // namespace

std::unique_ptr<WindowCanvas> OpenMemoryCanvas(SDL_Window* window) {
  // SDL's own memory for the window, put on the screen by the window system
  // (MIT-SHM on X), never a texture of a GL renderer in its place.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return std::make_unique<MemoryCanvas>(window);
}

}  // namespace cloudplane

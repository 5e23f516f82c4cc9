// The window's memory as its canvas (window_canvas.h): SDL's framebuffer for
// the window, drawn by the program.
#include <optional>
#include <vector>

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

  void Draw(const std::uint32_t* screen) override {
    int width = 0;
    int height = 0;
    DrawableSize(width, height);
    if (!presentation_ || presentation_->Width() != width || presentation_->Height() != height) {
      presentation_.emplace(width, height);
    }
    std::size_t stride = 0;
    std::uint32_t* pixels = LockPicture(width, height, stride);
    if (pixels == nullptr) return;
    presentation_->Present(screen, pixels, stride);
    ShowPicture();
  }

  std::uint32_t* LockPicture(int width, int height, std::size_t& strideWords) override {
    // Made again at the window's new size after a resize, on this thread.
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr || surface_->w != width || surface_->h != height) return nullptr;
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return nullptr;
    locked_ = true;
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

  void ShowPicture() override {
    if (!locked_) return;
    locked_ = false;
    bool ready = true;
    if (!converted_.empty()) {
      ready = SDL_ConvertPixels(surface_->w, surface_->h, SDL_PIXELFORMAT_RGB888, converted_.data(), surface_->w * 4,
                                surface_->format->format, surface_->pixels, surface_->pitch) == 0;
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (ready) SDL_UpdateWindowSurface(window_);
  }

 private:
  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  bool locked_ = false;
  std::vector<std::uint32_t> converted_;  // when the memory's pixels are laid out otherwise
  std::optional<Presentation> presentation_;
};

}  // namespace

std::unique_ptr<WindowCanvas> OpenMemoryCanvas(SDL_Window* window) {
  // SDL's own memory for the window, put on the screen by the window system
  // (MIT-SHM on X), never a texture of a GL renderer in its place.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return std::make_unique<MemoryCanvas>(window);
}

}  // namespace cloudplane

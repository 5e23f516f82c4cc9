// SDL's renderer as a window's canvas (window_canvas.h): the GPU scales, or
// a software renderer copies what the program drew.
#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "display/services.h"
#include "host/window/sdl/canvas_overlay.h"
#include "host/window/sdl/leak_check_off.h"
#include "host/window/sdl/window_canvas.h"
#include "screen/picture_layout.h"
#include "screen/presentation.h"

namespace cloudplane {
namespace {

class RendererCanvas final : public WindowCanvas {
 public:
  RendererCanvas(SDL_Renderer* renderer, bool onCpu) : renderer_(renderer), onCpu_(onCpu) {}

  ~RendererCanvas() override {
    // cppcheck-suppress unusedVariable
    const LeakCheckOff libraryShutDown;
    if (overlayTexture_ != nullptr) SDL_DestroyTexture(overlayTexture_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
    if (screen_ != nullptr) SDL_DestroyTexture(screen_);
    SDL_DestroyRenderer(renderer_);
  }
  RendererCanvas(const RendererCanvas&) = delete;
  RendererCanvas& operator=(const RendererCanvas&) = delete;

  bool Start(std::string& error) {
    screen_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (screen_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      maxTextureWidth_ = info.max_texture_width;
      maxTextureHeight_ = info.max_texture_height;
      vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    return true;
  }

  void SetScaling(Scaling scaling) override { scaling_ = scaling; }

  void SetOverlay(const std::uint32_t* pixels, int width, int height) override {
    overlay_.Set(pixels, width, height);
    if (overlayTexture_ != nullptr) SDL_DestroyTexture(overlayTexture_);
    overlayTexture_ = nullptr;
    if (overlay_.Empty()) return;
    overlayTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (overlayTexture_ == nullptr) return;
    SDL_SetTextureBlendMode(overlayTexture_, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(overlayTexture_, nullptr, overlay_.Pixels(), width * 4);
  }

  bool PacedByDisplay() const override { return vsync_; }
  std::int64_t Presents() const override { return presents_; }

  void DrawableSize(int& width, int& height) const override {
    width = 0;
    height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
  }

  // A renderer that names no largest texture takes any.
  void Limits(int& maxWidth, int& maxHeight) const override {
    maxWidth = maxTextureWidth_ > 0 ? maxTextureWidth_ : std::numeric_limits<int>::max();
    maxHeight = maxTextureHeight_ > 0 ? maxTextureHeight_ : std::numeric_limits<int>::max();
  }

  void Draw(const std::uint32_t* screen, bool /*whole*/) override {
    int width = 0;
    int height = 0;
    DrawableSize(width, height);
    if (onCpu_) {
      DrawOnCpu(screen, width, height);
      return;
    }
    SDL_UpdateTexture(screen_, nullptr, screen, kScreenWidth * static_cast<int>(sizeof *screen));
    const bool whole = scaling_ == Scaling::kInteger && width >= kScreenWidth && height >= kScreenHeight;
    const PictureRect picture = whole ? IntegerPicture(width, height).rect : FitPicture(width, height);
    const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
    // Whole-number nearest-neighbour first, so the linear pass only softens
    // the edges of the big pixels, never the pixels themselves; integer
    // scaling is that first pass alone.
    const bool scaled =
        !whole &&
        PrepareIntermediate(IntermediateScale(picture.width, picture.height, maxTextureWidth_, maxTextureHeight_));
    if (scaled) {
      SDL_SetRenderTarget(renderer_, intermediate_);
      SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, scaled ? intermediate_ : screen_, nullptr, &target);
    Present(width, height);
  }

  std::uint32_t* LockPicture(int width, int height, std::size_t& strideWords) override {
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

  void ShowPicture() override {
    if (!pictureLocked_) return;
    SDL_UnlockTexture(picture_);
    pictureLocked_ = false;
    const SDL_Rect target{0, 0, pictureWidth_, pictureHeight_};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture_, nullptr, &target);
    Present(pictureWidth_, pictureHeight_);
  }

 private:
  // The overlay over what was rendered, then on the screen.
  void Present(int width, int height) {
    if (overlayTexture_ != nullptr) {
      const PictureRect place = overlay_.Place(width, height);
      const SDL_Rect source{0, 0, place.width, place.height};
      const SDL_Rect target{place.x, place.y, place.width, place.height};
      SDL_RenderCopy(renderer_, overlayTexture_, &source, &target);
    }
    SDL_RenderPresent(renderer_);
    ++presents_;
  }

  // A software renderer: the picture drawn by the program at the
  // drawable's size, copied one to one.
  void DrawOnCpu(const std::uint32_t* screen, int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (!presentation_ || presentation_->Width() != width || presentation_->Height() != height ||
        presentation_->ScalingMode() != scaling_) {
      presentation_.emplace(width, height, scaling_);
    }
    std::size_t stride = 0;
    std::uint32_t* pixels = LockPicture(width, height, stride);
    if (pixels == nullptr) return;
    presentation_->Present(screen, pixels, stride);
    ShowPicture();
  }

  bool PrepareIntermediate(int scale) {
    if (intermediate_ != nullptr && scale == intermediateScale_) return true;
    if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
    intermediate_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                      scale * kScreenWidth, scale * kScreenHeight);
    intermediateScale_ = scale;
    if (intermediate_ == nullptr) return false;
    SDL_SetTextureScaleMode(intermediate_, SDL_ScaleModeLinear);
    return true;
  }

  SDL_Renderer* renderer_;
  SDL_Texture* screen_ = nullptr;
  SDL_Texture* intermediate_ = nullptr;
  int intermediateScale_ = 0;
  SDL_Texture* picture_ = nullptr;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  bool pictureLocked_ = false;
  int maxTextureWidth_ = 0;
  int maxTextureHeight_ = 0;
  bool onCpu_;
  bool vsync_ = false;
  Scaling scaling_ = Scaling::kSmooth;
  std::optional<Presentation> presentation_;  // drawing on the CPU
  CanvasOverlay overlay_;
  SDL_Texture* overlayTexture_ = nullptr;
  std::int64_t presents_ = 0;
};

// Whether a GL renderer's GL draws on the CPU. SDL's GL renderer has its
// context current on this thread.
bool GlOnCpu() {
  using GetString = const unsigned char* (*)(unsigned int name);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  const std::string_view renderer(reinterpret_cast<const char*>(name));
  constexpr std::string_view kSoftware[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
  return std::ranges::any_of(kSoftware,
                             [&](std::string_view software) { return renderer.find(software) != std::string_view::npos; });
}

}  // namespace

bool RendererDrawsOnCpu() {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff driverCaches;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return true;
  bool onCpu = true;
  if (SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, 0); renderer != nullptr) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
      const std::string_view name = info.name != nullptr ? info.name : "";
      if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || name == "software") {
        onCpu = true;
      } else if (name.starts_with("opengl")) {
        onCpu = GlOnCpu();
      } else {
        onCpu = false;  // Direct3D, Metal, Vulkan: a GPU's
      }
    }
    SDL_DestroyRenderer(renderer);
  }
  SDL_DestroyWindow(probe);
  return onCpu;
}

std::unique_ptr<WindowCanvas> OpenRendererCanvas(SDL_Window* window, bool onCpu, std::string& error) {
  // Vsync keeps presents in step with the display; the emulation runs on
  // its own thread, so a blocking present never slows it down.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  auto canvas = std::make_unique<RendererCanvas>(renderer, onCpu);
  if (!canvas->Start(error)) return nullptr;
  return canvas;
}

}  // namespace cloudplane

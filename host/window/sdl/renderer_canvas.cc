// SDL's renderer as a window's canvas (window_canvas.h): the GPU scales.
#include <limits>

#include "display/services.h"
#include "host/window/sdl/leak_check_off.h"
#include "host/window/sdl/window_canvas.h"
#include "screen/picture_layout.h"

namespace cloudplane {
namespace {

class RendererCanvas final : public WindowCanvas {
 public:
  explicit RendererCanvas(SDL_Renderer* renderer) : renderer_(renderer) {}

  ~RendererCanvas() override {
    // cppcheck-suppress unusedVariable
    const LeakCheckOff libraryShutDown;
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
    }
    return true;
  }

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

  void Draw(const std::uint32_t* screen) override {
    int width = 0;
    int height = 0;
    DrawableSize(width, height);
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
    SDL_RenderPresent(renderer_);
  }

 private:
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
};

}  // namespace

std::unique_ptr<WindowCanvas> OpenRendererCanvas(SDL_Window* window, std::string& error) {
  // Vsync keeps presents in step with the display; the emulation runs on
  // its own thread, so a blocking present never slows it down.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  auto canvas = std::make_unique<RendererCanvas>(renderer);
  if (!canvas->Start(error)) return nullptr;
  return canvas;
}

}  // namespace cloudplane

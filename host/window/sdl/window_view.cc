#include "host/window/sdl/window_view.h"

#include "host/window/sdl/leak_check_off.h"
#include "host/window/sdl/sdl_video.h"

namespace cloudplane {

WindowView::Extent WindowView::CanvasExtent() const {
  Extent extent;
  canvas_->DrawableSize(extent.width, extent.height);
  canvas_->Limits(extent.maxWidth, extent.maxHeight);
  return extent;
}

bool WindowView::Fits() const {
  const Extent extent = CanvasExtent();
  return extent.width > 0 && extent.height > 0 && extent.width <= extent.maxWidth && extent.height <= extent.maxHeight;
}

bool WindowView::OpenCanvas(bool rendererOnCpu, std::string& error) {
  canvas_ = rendererOnCpu && VideoOnX11() ? OpenMemoryCanvas(window_) : OpenRendererCanvas(window_, rendererOnCpu, error);
  return canvas_ != nullptr;
}

void WindowView::Draw(const std::uint32_t* screen, bool whole) {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff driverCaches;
  if (ReadyToDraw()) canvas_->Draw(screen, whole);
}

void WindowView::SetOverlay(const std::uint32_t* pixels, int width, int height) {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff driverCaches;
  canvas_->SetOverlay(pixels, width, height);
}

void WindowView::DrawableSize(int& width, int& height) const { canvas_->DrawableSize(width, height); }

std::uint32_t* WindowView::LockPicture(int width, int height, std::size_t& strideWords) {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff driverCaches;
  return ReadyToDraw() ? canvas_->LockPicture(width, height, strideWords) : nullptr;
}

void WindowView::ShowPicture() {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff driverCaches;
  canvas_->ShowPicture();
}

double WindowView::DisplayHz() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60.0;
}

}  // namespace cloudplane

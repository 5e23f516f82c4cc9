#include "host/window/sdl/window_view.h"

#include "host/window/sdl/leak_check_off.h"

namespace cloudplane {

bool WindowView::Fits() const {
  int width = 0;
  int height = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  canvas_->DrawableSize(width, height);
  canvas_->Limits(maxWidth, maxHeight);
  return width > 0 && height > 0 && width <= maxWidth && height <= maxHeight;
}

void WindowView::Draw(const std::uint32_t* screen) {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff driverCaches;
  if (ReadyToDraw()) canvas_->Draw(screen);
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

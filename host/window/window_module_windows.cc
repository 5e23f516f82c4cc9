#include <array>

#include "host/window/window_module.h"

namespace cloudplane {

std::unique_ptr<Window> OpenWindow(const WindowSettings& settings, std::string& error) {
  std::array<char, 512> reason{};
  std::unique_ptr<Window> window(cloudplane_open_window_v1(&settings, reason.data(), reason.size()));
  if (!window) error = reason.data();
  return window;
}

}  // namespace cloudplane

#include "host/window/window_module.h"

#include <array>

#include "host/platform/module.h"

namespace cloudplane {

std::unique_ptr<Window> OpenWindow(const WindowSettings& settings, std::string& error) {
  void* entry = LoadModuleEntry(kWindowModule, kOpenWindowEntry, error);
  if (entry == nullptr) return nullptr;
  // dlsym hands back a function's address as a void*.
  const auto open = reinterpret_cast<OpenWindowEntry>(entry);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  std::array<char, 512> reason{};
  std::unique_ptr<Window> window(open(&settings, reason.data(), reason.size()));
  if (!window) error = reason.data();
  return window;
}

}  // namespace cloudplane

#include "host/window/window_module.h"

#include "host/process/module.h"

namespace cloudplane {

std::unique_ptr<Window> OpenWindow(const WindowSettings& settings, std::string& error) {
  void* entry = LoadModuleEntry(kWindowModule, kOpenWindowEntry, error);
  if (entry == nullptr) return nullptr;
  const auto open = reinterpret_cast<OpenWindowEntry>(entry);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's address of a function
  return std::unique_ptr<Window>(open(&settings, &error));
}

}  // namespace cloudplane

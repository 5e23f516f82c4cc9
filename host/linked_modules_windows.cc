// The modules linked into cloudplane.exe (host/platform/module.h): the SDL
// window, and with it the console that Windows opened for the program hidden;
// the WebP writer's libwebp.
#include <windows.h>

#include <array>

#include "host/capture/webp/webp_module.h"
#include "host/platform/module.h"
#include "host/window/window_module.h"

namespace cloudplane {
namespace {

// Started from Explorer, the program has a console of its own that Windows
// opened for it; with the window up it is only in the way, so it is hidden
// (it closes with the program). A console shared with a shell stays.
void HideOwnConsole() {
  std::array<DWORD, 2> processes{};
  HWND console = GetConsoleWindow();
  if (console != nullptr && GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) == 1) {
    ShowWindow(console, SW_HIDE);
  }
}

Window* OpenWindowHidingConsole(const WindowSettings* settings, char* error, std::size_t errorSize) {
  Window* window = cloudplane_open_window_v5(settings, error, errorSize);
  if (window != nullptr) HideOwnConsole();
  return window;
}

// The entries' addresses as the loader hands them back, for the callers to
// cast to their types as they do with dlsym's.
template <typename Function>
void* Address(Function* function) {
  return reinterpret_cast<void*>(function);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

}  // namespace

std::span<const LinkedModule> LinkedModules() {
  static const std::array<LinkedModule, 2> kModules = {{
      {kWindowModule, kOpenWindowEntry, Address(&OpenWindowHidingConsole)},
      {kWebpModule, kWebpModuleEntry, Address(&cloudplane_webp_api_v1)},
  }};
  return kModules;
}

}  // namespace cloudplane

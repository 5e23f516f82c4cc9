#include <windows.h>

#include <array>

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

}  // namespace

std::unique_ptr<Window> OpenWindow(const WindowSettings& settings, std::string& error) {
  std::array<char, 512> reason{};
  std::unique_ptr<Window> window(cloudplane_open_window_v2(&settings, reason.data(), reason.size()));
  if (!window) {
    error = reason.data();
    return nullptr;
  }
  HideOwnConsole();
  return window;
}

}  // namespace cloudplane

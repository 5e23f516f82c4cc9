#include <windows.h>

#include <array>

#include "host/window/sdl/own_console.h"

namespace cloudplane {

void HideOwnConsole() {
  std::array<DWORD, 2> processes{};
  HWND console = GetConsoleWindow();
  if (console != nullptr && GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) == 1) {
    ShowWindow(console, SW_HIDE);
  }
}

}  // namespace cloudplane

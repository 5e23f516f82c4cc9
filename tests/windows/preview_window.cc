// The Wine tests' stand-in for the settings page of Windows's screensaver
// dialog: a window with a small preview area, into which it starts the
// screensaver as Windows does (SCR /p HWND).
//
//   preview_window.exe SCR GONE
//
// It makes a top-level window "preview" whose client area is 152x112 pixels,
// starts "SCR /p HWND" with the window's handle in decimal, and keeps the
// window until a file GONE exists (looked for on a timer); then it destroys
// the window, waits for the screensaver to end (60 s at most) and prints
// "ended N" with its exit code, or "still running". Exit 0 once it ended.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring gone;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && GetFileAttributesW(gone.c_str()) != INVALID_FILE_ATTRIBUTES) {
    KillTimer(window, 1);
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preview_window SCR GONE\n");
    return 2;
  }
  gone = argv[2];
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = L"preview";
  RegisterClassW(&windowClass);
  RECT frame{0, 0, 152, 112};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window =
      CreateWindowW(L"preview", L"preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, frame.right - frame.left,
                    frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return 1;
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" /p " +
                         std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  std::printf("window %llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  std::fflush(stdout);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) == 0) {
    std::printf("cannot start the screensaver: error %lu\n", GetLastError());
    return 1;
  }
  SetTimer(window, 1, 50, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    std::printf("still running\n");
    return 1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::printf("ended %lu\n", static_cast<unsigned long>(code));
  std::fflush(stdout);
  return 0;
}

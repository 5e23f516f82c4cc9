// The screensaver's settings dialog (settings_dialog.h): a small window of
// standard controls, moved through with Tab, Enter for OK and Escape for
// Cancel (IsDialogMessage), centred on the screen.
#include "host/platform/settings_dialog.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "host/platform/utf16.h"

namespace cloudplane {
namespace {

constexpr int kViewList = 101;
constexpr int kSeedBox = 102;
constexpr int kFramingList = 103;
constexpr wchar_t kClassName[] = L"cloudplane settings";

struct DialogState {
  SettingsDialog* dialog = nullptr;
  HWND views = nullptr;
  HWND framings = nullptr;
  HWND seed = nullptr;
  bool done = false;
  bool chosen = false;
};

// The seed typed, when it is a whole number in range.
bool ReadSeed(const DialogState& state, std::uint32_t& seed) {
  wchar_t text[16] = {};
  GetWindowTextW(state.seed, text, 16);
  wchar_t* end = nullptr;
  const unsigned long long value = std::wcstoull(text, &end, 10);
  if (end == text || *end != L'\0' || value > state.dialog->highestSeed) return false;
  seed = static_cast<std::uint32_t>(value);
  return true;
}

LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window's own data: the state handed over at its creation.
  auto* state = reinterpret_cast<DialogState*>(  // NOLINT(performance-no-int-to-ptr)
      GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtrW(
          window, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)  // NOLINT(performance-no-int-to-ptr)
                                         ->lpCreateParams));
      return 0;
    case WM_COMMAND:
      if (state == nullptr) break;
      if (LOWORD(wParam) == IDOK) {
        std::uint32_t seed = 0;
        if (!ReadSeed(*state, seed)) {
          MessageBeep(MB_ICONWARNING);
          SetFocus(state->seed);
          return 0;
        }
        state->dialog->seed = seed;
        state->dialog->view = static_cast<int>(SendMessageW(state->views, CB_GETCURSEL, 0, 0));
        state->dialog->framing = static_cast<int>(SendMessageW(state->framings, CB_GETCURSEL, 0, 0));
        state->chosen = true;
        DestroyWindow(window);
        return 0;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(window);
        return 0;
      }
      break;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (state != nullptr) state->done = true;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND Control(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y, int width, int height,
             int id) {
  HWND control =
      CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                      // A child's menu is its id.
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),  // NOLINT(performance-no-int-to-ptr)
                      GetModuleHandleW(nullptr), nullptr);
  if (control != nullptr)
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  return control;
}

// A drop-down list of `labels` at `top`, `chosen` picked.
HWND List(HWND parent, const std::vector<std::string>& labels, int chosen, int top, int id) {
  HWND list = Control(parent, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 16, top, 380, 200, id);
  for (const std::string& label : labels) {
    const std::wstring wide = WideFromUtf8(label);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  return list;
}

}  // namespace

std::optional<bool> AskSettings(SettingsDialog& dialog, std::string& error) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DialogProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW NOLINT(performance-no-int-to-ptr)
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);  // NOLINT(performance-no-int-to-ptr)
  windowClass.lpszClassName = kClassName;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));  // NOLINT(performance-no-int-to-ptr)
  if (RegisterClassExW(&windowClass) == 0) {
    error = "cannot show the settings dialog";
    return std::nullopt;
  }
  DialogState state;
  state.dialog = &dialog;
  constexpr int kWidth = 420;
  constexpr int kHeight = 244;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  // The owner comes as a number.
  HWND owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(dialog.owner));  // NOLINT(performance-no-int-to-ptr)
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, L"cloudplane screensaver settings",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kWidth, kHeight,
                                IsWindow(owner) != 0 ? owner : nullptr, nullptr, instance, &state);
  if (window == nullptr) {
    error = "cannot show the settings dialog";
    return std::nullopt;
  }
  Control(window, L"STATIC", L"View:", 0, 16, 18, 380, 18, -1);
  state.views = List(window, dialog.views, dialog.view, 38, kViewList);
  Control(window, L"STATIC", L"Framing of the remastered view:", 0, 16, 72, 380, 18, -1);
  state.framings = List(window, dialog.framings, dialog.framing, 92, kFramingList);
  Control(window, L"STATIC", L"Cloud map seed (0 to 2147483646):", 0, 16, 126, 380, 18, -1);
  const std::wstring seed = std::to_wstring(dialog.seed);
  state.seed = Control(window, L"EDIT", seed.c_str(), WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 16, 146, 160,
                       22, kSeedBox);
  Control(window, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 216, 178, 84, 26, IDOK);
  Control(window, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 312, 178, 84, 26, IDCANCEL);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(state.views);
  MSG message;
  while (!state.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message) != 0) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return state.chosen;
}

}  // namespace cloudplane

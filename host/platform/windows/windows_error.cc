#include "host/platform/windows/windows_error.h"

#include <windows.h>

#include <array>

#include "host/platform/utf16.h"

namespace cloudplane {

std::string WindowsErrorText(unsigned long code) {
  std::array<wchar_t, 512> text{};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text.data(), static_cast<DWORD>(text.size()), nullptr);
  std::string message = Utf8FromWide(std::wstring_view(text.data(), length));
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace cloudplane

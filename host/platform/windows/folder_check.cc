#include "host/platform/folder_check.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "host/platform/utf16.h"
#include "host/platform/windows/windows_error.h"

namespace cloudplane {

std::string FolderProblem(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return WindowsErrorText(GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::strerror(ENOTDIR);
  return {};
}

}  // namespace cloudplane

#include "host/platform/user_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "host/platform/utf16.h"
#include "host/platform/windows/windows_error.h"

namespace cloudplane {
namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) folder = Utf8FromWide(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::string PicturesFolder() { return KnownFolder(FOLDERID_Pictures); }

std::string SettingsFolder() { return KnownFolder(FOLDERID_RoamingAppData); }

bool MakeFolders(const std::string& folder, std::string& error) {
  for (std::size_t at = 0; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/' && folder[at] != '\\') continue;
    const std::string part = folder.substr(0, at);
    // A drive ("C:") or the root needs no making.
    if (part.empty() || part.back() == ':') continue;
    if (CreateDirectoryW(WideFromUtf8(part).c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS) {
      error = WindowsErrorText(GetLastError());
      return false;
    }
  }
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = "Not a directory";
    return false;
  }
  return true;
}

}  // namespace cloudplane

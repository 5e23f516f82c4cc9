#include "host/platform/same_path.h"

#include <windows.h>

#include "host/platform/utf16.h"

namespace cloudplane {
namespace {

// The path made absolute ("." and ".." resolved, / as \); the path as it is
// when the system won't say.
std::wstring FullPath(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  return full;
}

// The volume and file index of an existing file, which hard links share.
bool FileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& identity) {
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &identity) != 0;
  CloseHandle(file);
  return known;
}

}  // namespace

// Windows' file names are case-insensitive: "A.png" and "a.PNG" are one file.
bool SamePath(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return false;
  if (a == b) return true;
  const std::wstring first = FullPath(a);
  const std::wstring second = FullPath(b);
  if (CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                           static_cast<int>(second.size()), TRUE) == CSTR_EQUAL) {
    return true;
  }
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION other{};
  return FileIdentity(first, one) && FileIdentity(second, other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
         one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace cloudplane

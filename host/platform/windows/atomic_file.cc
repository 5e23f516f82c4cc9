// AtomicFile on Windows: the temporary is created with CreateFileW
// (CREATE_NEW) as ".cloudplane-XXXXXX" beside the target and renamed onto it with
// MoveFileExW, which replaces an existing file; names are UTF-8, handed to
// the wide API. Until Commit() the temporary is marked for deletion when
// its handle closes, so the system removes it however the process ends (a
// crash, the console closed, the process killed).
#include "host/platform/atomic_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "host/platform/utf16.h"
#include "host/platform/windows/windows_error.h"

namespace cloudplane {
namespace {

// Where the file's name starts: after the last \ or /, or after a drive
// ("C:name.png" is in drive C's current folder).
std::size_t NameStart(const std::string& path) {
  const auto separator = path.find_last_of("/\\");
  if (separator != std::string::npos) return separator + 1;
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

// Six letters or digits that differ from call to call and process to
// process, for the temporary's name.
std::string UniqueSuffix() {
  static std::atomic<std::uint64_t> calls{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  std::uint64_t value = (static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{GetCurrentProcessId()} << 32) ^
                         (calls.fetch_add(1) * 0x9E3779B97F4A7C15ULL)) *
                        0xBF58476D1CE4E5B9ULL;
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kDigits[value % 36];
    value /= 36;
  }
  return suffix;
}

// Whether the file behind an open handle goes when the handle closes.
bool DeleteOnClose(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

HANDLE HandleOf(int fd) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime hands handles out as integers
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A C runtime descriptor that writes through the handle and owns it; -1
// (and the handle closed) when the runtime can't give one.
int DescriptorOf(HANDLE handle) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime takes handles as integers
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

}  // namespace

bool AtomicFile::Open(const std::string& path, std::string& error) {
  Abandon();
  path_ = path;
  if (path == "-") {
    fd_ = 1;
    kind_ = Kind::kStandardOutput;
    return true;
  }
  const std::wstring target = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = CannotWrite(path, std::strerror(EISDIR));
    return false;
  }
  // A device or a pipe (NUL, \\.\pipe\NAME) can't be replaced by a rename:
  // write to it in place.
  HANDLE existing = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      fd_ = DescriptorOf(existing);
      if (fd_ < 0) {
        error = CannotWrite(path, std::strerror(errno));
        return false;
      }
      kind_ = Kind::kInPlace;
      return true;
    }
    CloseHandle(existing);
  }
  // A short name of its own beside the target, as on Linux: legal beside a
  // target of any legal name (the target's name and more would pass the
  // system's 255 characters).
  const std::string stem = path.substr(0, NameStart(path)) + ".cloudplane-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = stem + UniqueSuffix();
    HANDLE handle = CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD reason = GetLastError();
      if (reason == ERROR_FILE_EXISTS) continue;
      error = CannotWrite(path, WindowsErrorText(reason));
      return false;
    }
    // Where the file system can't, Abandon() still removes it.
    DeleteOnClose(handle, true);
    fd_ = DescriptorOf(handle);
    if (fd_ < 0) {
      error = CannotWrite(path, std::strerror(errno));
      DeleteFileW(WideFromUtf8(temporary).c_str());
      return false;
    }
    temporary_ = std::move(temporary);
    kind_ = Kind::kRename;
    return true;
  }
  error = CannotWrite(path, "no free name for its temporary file");
  return false;
}

std::int64_t AtomicFile::Seek(std::int64_t offset, int whence) {  // NOLINT(readability-make-member-function-const)
  if (fd_ < 0) return -EBADF;
  const std::int64_t position = _lseeki64(fd_, offset, whence);
  return position >= 0 ? position : -static_cast<std::int64_t>(errno);
}

bool AtomicFile::Commit(std::string& error) {
  if (kind_ == Kind::kNone) {
    error = CannotWrite(path_, "not open");
    return false;
  }
  bool ok = true;
  std::string reason;
  if (kind_ == Kind::kInPlace) {
    ok = _close(std::exchange(fd_, -1)) == 0;
    if (!ok) reason = std::strerror(errno);
  } else if (kind_ == Kind::kRename) {
    if (!DeleteOnClose(HandleOf(fd_), false)) {
      ok = false;
      reason = WindowsErrorText(GetLastError());
    }
    if (_close(std::exchange(fd_, -1)) != 0 && ok) {
      ok = false;
      reason = std::strerror(errno);
    }
    const std::wstring target = WideFromUtf8(path_);
    if (ok && MoveFileExW(WideFromUtf8(temporary_).c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      const DWORD code = GetLastError();
      ok = false;
      reason = WindowsErrorText(code);
      // A file that another program has open can't be replaced.
      const bool held = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
      if (held && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        reason += " (is it open in another program?)";
      }
    }
    if (ok) temporary_.clear();
  }
  if (!ok) {
    error = CannotWrite(path_, reason);
    Abandon();
    return false;
  }
  Abandon();
  return true;
}

void AtomicFile::Abandon() {
  // A temporary still marked goes as its handle closes; one that isn't (a
  // file system that can't mark it, or a failed rename) is removed here.
  const std::string temporary = std::exchange(temporary_, std::string());
  CloseAll();
  if (!temporary.empty()) DeleteFileW(WideFromUtf8(temporary).c_str());
}

void AtomicFile::CloseAll() {
  if (fd_ >= 0 && kind_ != Kind::kStandardOutput) _close(fd_);
  fd_ = -1;
  kind_ = Kind::kNone;
}

}  // namespace cloudplane

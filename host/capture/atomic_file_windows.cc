// AtomicFile on Windows: the temporary is created with CreateFileW
// (CREATE_NEW) under a name of its own and renamed onto the target with
// MoveFileExW, which replaces an existing file; names are UTF-8, handed to
// the wide API. Until Commit() the temporary is marked for deletion when
// its handle closes, so the system removes it however the process ends (a
// crash, the console closed, the process killed).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "host/capture/atomic_file.h"
#include "host/process/utf16.h"
#include "host/process/windows_error.h"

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

HANDLE HandleOf(std::FILE* stream) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime hands handles out as integers
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// A stdio stream that writes through the handle and owns it; nullptr (and
// the handle closed) when the C runtime can't give one.
std::FILE* StreamOn(HANDLE handle) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime takes handles as integers
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) _close(fd);
  return stream;
}

}  // namespace

std::string CannotWrite(const std::string& path, std::string_view reason) {
  const std::string where = path == "-" ? std::string("to standard output") : path;
  return "cannot write " + where + ": " + std::string(reason);
}

AtomicFile::~AtomicFile() { Abandon(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      stream_(std::exchange(other.stream_, nullptr)),
      inPlace_(std::exchange(other.inPlace_, false)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    path_ = std::move(other.path_);
    temporary_ = std::move(other.temporary_);
    stream_ = std::exchange(other.stream_, nullptr);
    inPlace_ = std::exchange(other.inPlace_, false);
  }
  return *this;
}

bool AtomicFile::Open(const std::string& path, std::string& error) {
  Abandon();
  path_ = path;
  if (path == "-") {
    stream_ = stdout;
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
      stream_ = StreamOn(existing);
      if (stream_ == nullptr) {
        error = CannotWrite(path, std::strerror(errno));
        return false;
      }
      inPlace_ = true;
      return true;
    }
    CloseHandle(existing);
  }
  const std::size_t nameStart = NameStart(path);
  const std::string stem = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".";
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
    stream_ = StreamOn(handle);
    if (stream_ == nullptr) {
      error = CannotWrite(path, std::strerror(errno));
      DeleteFileW(WideFromUtf8(temporary).c_str());
      return false;
    }
    temporary_ = std::move(temporary);
    return true;
  }
  error = CannotWrite(path, "no free name for its temporary file");
  return false;
}

bool AtomicFile::Commit(std::string& error) {
  if (stream_ == nullptr) {
    error = CannotWrite(path_, "not open");
    return false;
  }
  std::FILE* file = std::exchange(stream_, nullptr);
  const bool inPlace = std::exchange(inPlace_, false);
  const std::string temporary = std::exchange(temporary_, std::string());
  if (temporary.empty() && !inPlace) {  // standard output
    const bool ok = std::fflush(file) == 0 && !std::ferror(file);
    if (!ok) error = CannotWrite(path_, std::strerror(errno));
    return ok;
  }
  bool ok = std::fflush(file) == 0 && !std::ferror(file);
  std::string reason = ok ? std::string() : std::strerror(errno);
  if (ok && !inPlace && !DeleteOnClose(HandleOf(file), false)) {
    ok = false;
    reason = WindowsErrorText(GetLastError());
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = std::strerror(errno);
  }
  if (ok && !inPlace) {
    const std::wstring target = WideFromUtf8(path_);
    if (MoveFileExW(WideFromUtf8(temporary).c_str(), target.c_str(),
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
  }
  if (!ok) {
    if (!inPlace) DeleteFileW(WideFromUtf8(temporary).c_str());
    error = CannotWrite(path_, reason);
  }
  return ok;
}

void AtomicFile::Abandon() {
  if (stream_ != nullptr && (inPlace_ || !temporary_.empty())) std::fclose(stream_);
  inPlace_ = false;
  stream_ = nullptr;
  if (!temporary_.empty()) DeleteFileW(WideFromUtf8(temporary_).c_str());
  temporary_.clear();
}

}  // namespace cloudplane

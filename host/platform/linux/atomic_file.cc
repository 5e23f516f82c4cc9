#include "host/platform/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "host/platform/descriptor_writer.h"
#include "host/platform/linux/temporaries.h"
#include "host/platform/signals.h"

namespace cloudplane {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them

// The file a path leads to once its symbolic links are followed (the last
// link may lead nowhere yet: the file is then created there).
bool FollowLinks(const std::string& path, std::string& resolved, int& reason) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      resolved = current;
      return true;
    }
    std::array<char, PATH_MAX> target{};
    const ssize_t length = readlink(current.c_str(), target.data(), target.size() - 1);
    if (length <= 0) {
      reason = length < 0 ? errno : ENOENT;
      return false;
    }
    const std::string next(target.data(), static_cast<std::size_t>(length));
    const auto slash = current.rfind('/');
    // A relative link is relative to the directory that holds it.
    if (next.starts_with('/') || slash == std::string::npos) {
      current = next;
    } else {
      current.resize(slash + 1);
      current += next;
    }
  }
  reason = ELOOP;
  return false;
}

// Whether renaming a new file onto the existing `target` (in the directory
// `folder`) would break what the user has, or fail at the end of the run.
bool RenameWontDo(int folder, const char* name, const struct stat& target) {
  // More names for the same file: a rename would part them.
  if (target.st_nlink > 1) return true;
  // A file mounted on its own (a container's single-file volume) can't be
  // renamed over.
  struct statx mountInfo {};
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &mountInfo) == 0 &&
      (mountInfo.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
      (mountInfo.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
    return true;
  }
  struct stat directory {};
  if (fstat(folder, &directory) != 0) return false;
  if (directory.st_dev != target.st_dev) return true;
  // In a sticky directory only the file's or the directory's owner may
  // replace it (or a process with the right to override that).
  const uid_t user = geteuid();
  return (directory.st_mode & S_ISVTX) != 0 && user != 0 && target.st_uid != user && directory.st_uid != user;
}

// Six characters for a temporary's name.
std::string UniqueSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<unsigned char, 6> bytes{};
  if (getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
    static unsigned counter = 0;
    auto mixed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                                 (static_cast<long long>(getpid()) << 20) ^ ++counter);
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(mixed);
      mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
    }
  }
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

// The directory for a temporary that can't be in the target's own.
std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder == '/' ? folder : "/tmp";
}

bool RefusesNewFiles(int reason) { return reason == EACCES || reason == EPERM || reason == EROFS; }

// Whether a file system says, opening an unnamed file, that it has none
// (or the kernel is older than them): a named temporary does instead.
bool HasNoUnnamedFiles(int reason) { return reason == EOPNOTSUPP || reason == EISDIR || reason == EINVAL; }

// An unnamed file is linked in through its /proc name (no privilege
// needed), or else by its descriptor alone where the process may.
bool CanLinkUnnamedFiles() { return access("/proc/self/fd", X_OK) == 0; }

bool LinkUnnamed(int fd, int directory, const char* name) {
  std::array<char, 32> path{};
  std::snprintf(path.data(), path.size(), "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, path.data(), directory, name, AT_SYMLINK_FOLLOW) == 0) return true;
  const int reason = errno;
  if (reason != EEXIST && linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0) return true;
  errno = reason;
  return false;
}

}  // namespace

bool AtomicFile::Open(const std::string& path, std::string& error) {
  Abandon();
  path_ = path;
  if (path == "-") {
    // A pipe is written through a twin that doesn't block; a file, where
    // the shell's offset counts, through standard output itself.
    const int twin = NonBlockingTwin(STDOUT_FILENO);
    fd_ = twin >= 0 ? twin : STDOUT_FILENO;
    kind_ = Kind::kStandardOutput;
    return true;
  }
  const auto fail = [&](int reason) {
    error = CannotWrite(path, std::strerror(reason));
    CloseAll();
    return false;
  };
  std::string resolved;
  int reason = 0;
  if (!FollowLinks(path, resolved, reason)) return fail(reason);
  const auto slash = resolved.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : resolved.substr(0, slash);
  name_ = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  if (name_.empty()) return fail(EISDIR);
  directory_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory_ < 0) return fail(errno);

  struct stat target {};
  const bool exists = fstatat(directory_, name_.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return fail(errno);
  if (exists && S_ISDIR(target.st_mode)) return fail(EISDIR);
  // A device or a pipe can't be replaced by a rename (and renaming over
  // /dev/full would destroy it): write to it in place.
  if (exists && !S_ISREG(target.st_mode)) return OpenInPlace(error);
  bool copyIn = false;
  if (exists) {
    // Opening it for writing is the one sure test that the user may.
    target_ = openat(directory_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (target_ < 0) return fail(errno);
    copyIn = RenameWontDo(directory_, name_.c_str(), target);
  }

  if (!CreateTemporaryIn(directory_)) {
    reason = errno;
    if (!RefusesNewFiles(reason)) return fail(reason);
    if (!exists) {
      error = CannotWrite(path, "cannot create files in " + folder + ": " + std::strerror(reason));
      CloseAll();
      return false;
    }
    // The file may be written but not replaced: a temporary elsewhere.
    const std::string elsewhere = TemporaryFolder();
    const int other = open(elsewhere.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (other < 0 || !CreateTemporaryIn(other)) {
      const int otherReason = errno;
      if (other >= 0) close(other);
      error = CannotWrite(path, "cannot create files in " + folder + " (" + std::strerror(reason) + ") nor in " +
                                    elsewhere + " (" + std::strerror(otherReason) + ")");
      CloseAll();
      return false;
    }
    copyIn = true;
  }
  // A named temporary is noted for the signal handlers to remove; an
  // unnamed one goes with the process, however it ends.
  if (!temporary_.empty()) {
    slot_ = RegisterTemporary(temporaryDirectory_, temporary_.c_str());
    if (slot_ < 0) {
      error = CannotWrite(path, "too many files open at once");
      Abandon();
      return false;
    }
  }
  kind_ = copyIn ? Kind::kCopyIn : Kind::kRename;
  if (exists && !copyIn) {
    // The replacement takes the place of the old file with its owner (which
    // only some users may give away; the group first, which clears the
    // set-id bits) and its permission bits.
    if (target.st_uid != geteuid() || target.st_gid != getegid()) {
      [[maybe_unused]] const int owned = fchown(fd_, target.st_uid, target.st_gid);
    }
    if (fchmod(fd_, target.st_mode & 07777) != 0) {
      reason = errno;
      Abandon();
      return fail(reason);
    }
  }
  return true;
}

bool AtomicFile::OpenInPlace(std::string& error) {
  // A FIFO without a reader refuses a non-blocking open: try again until one
  // comes, or a stop signal.
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  for (;;) {
    fd_ = openat(directory_, name_.c_str(), kFlags);
    if (fd_ >= 0) break;
    const int reason = errno;
    if (reason != ENXIO || WaitForStopSignal(std::chrono::milliseconds(50))) {
      error = CannotWrite(path_, std::strerror(reason == ENXIO ? EINTR : reason));
      CloseAll();
      return false;
    }
  }
  // Left non-blocking: the description is this file's own, and WriteAll
  // waits for room beside the stop signal.
  kind_ = Kind::kInPlace;
  return true;
}

bool AtomicFile::CreateTemporaryIn(int directory) {
  // Unnamed, so that nothing is left if the process is killed (SIGKILL, the
  // out-of-memory killer); created as a plain create would, the mode under
  // the umask.
  if (CanLinkUnnamedFiles()) {
    const int fd = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temporaryDirectory_ = directory;
      temporary_.clear();
      return true;
    }
    if (!HasNoUnnamedFiles(errno)) return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".cloudplane-" + UniqueSuffix();
    // Created as a plain create would (the mode under the umask); read back
    // if it is copied into the target.
    const int fd = openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temporaryDirectory_ = directory;
      temporary_ = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

std::int64_t AtomicFile::Seek(std::int64_t offset, int whence) {  // NOLINT(readability-make-member-function-const)
  if (fd_ < 0) return -EBADF;
  const off_t position = lseek(fd_, static_cast<off_t>(offset), whence);
  return position >= 0 ? static_cast<std::int64_t>(position) : -static_cast<std::int64_t>(errno);
}

bool AtomicFile::NameTemporary() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".cloudplane-" + UniqueSuffix();
    // Noted first, so that a signal that ends the process as it is linked
    // still removes it.
    slot_ = RegisterTemporary(temporaryDirectory_, name.c_str());
    if (slot_ < 0) {
      errno = EMFILE;
      return false;
    }
    if (LinkUnnamed(fd_, temporaryDirectory_, name.c_str())) {
      temporary_ = std::move(name);
      return true;
    }
    const int reason = errno;
    ForgetTemporary(std::exchange(slot_, -1));
    errno = reason;
    if (reason != EEXIST) return false;
  }
  return false;
}

bool AtomicFile::CopyIntoTarget(int& reason) const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    reason = errno;
    return false;
  }
  // Room for the whole file first, so a full disk stops the copy before
  // the target is touched (where the file system can tell).
  const int reserved = posix_fallocate(target_, 0, info.st_size);
  if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
    reason = reserved;
    return false;
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  off_t offset = 0;
  while (offset < info.st_size) {
    const ssize_t got = pread(fd_, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      reason = got < 0 ? errno : EIO;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = pwrite(target_, buffer.data() + done, static_cast<std::size_t>(got - done), offset + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        reason = put < 0 ? errno : EIO;
        return false;
      }
      done += put;
    }
    offset += got;
  }
  if (ftruncate(target_, info.st_size) != 0) {
    reason = errno;
    return false;
  }
  return true;
}

bool AtomicFile::Commit(std::string& error) {
  if (kind_ == Kind::kNone) {
    error = CannotWrite(path_, "not open");
    return false;
  }
  int reason = 0;
  bool ok = true;
  switch (kind_) {
    case Kind::kNone:
    case Kind::kStandardOutput:
      break;
    case Kind::kInPlace:
      ok = close(std::exchange(fd_, -1)) == 0;
      reason = errno;
      break;
    case Kind::kRename:
      // An unnamed temporary gets its short name only now, for the rename
      // (the one moment a kill could leave it); some file systems report a
      // failed write only when it is closed.
      ok = (!temporary_.empty() || NameTemporary()) && close(std::exchange(fd_, -1)) == 0 &&
           renameat(temporaryDirectory_, temporary_.c_str(), directory_, name_.c_str()) == 0;
      reason = errno;
      // A file that turns out not to be replaceable after all (mounted on
      // its own since Open()) is still written, in place.
      // (The temporary is read back open still, or by its name.)
      if (!ok && target_ >= 0 && (reason == EBUSY || reason == EXDEV || reason == EPERM || reason == EACCES)) {
        if (fd_ < 0) fd_ = openat(temporaryDirectory_, temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd_ >= 0 && CopyIntoTarget(reason);
        if (fd_ < 0) reason = errno;
      }
      break;
    case Kind::kCopyIn:
      ok = CopyIntoTarget(reason);
      break;
  }
  if (ok && target_ >= 0 && close(std::exchange(target_, -1)) != 0) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    error = CannotWrite(path_, std::strerror(reason));
    Abandon();
    return false;
  }
  // Renamed already, or copied and to be removed.
  if (kind_ == Kind::kRename) {
    ForgetTemporary(std::exchange(slot_, -1));
    temporary_.clear();
  }
  Abandon();
  return true;
}

void AtomicFile::Abandon() {
  if (!temporary_.empty()) unlinkat(temporaryDirectory_, temporary_.c_str(), 0);
  CloseAll();
}

void AtomicFile::CloseAll() {
  ForgetTemporary(std::exchange(slot_, -1));
  temporary_.clear();
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) close(fd_);
  fd_ = -1;
  if (target_ >= 0) close(target_);
  target_ = -1;
  if (temporaryDirectory_ >= 0 && temporaryDirectory_ != directory_) close(temporaryDirectory_);
  temporaryDirectory_ = -1;
  if (directory_ >= 0) close(directory_);
  directory_ = -1;
  kind_ = Kind::kNone;
}

}  // namespace cloudplane

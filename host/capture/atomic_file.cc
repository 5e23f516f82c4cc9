#include "host/capture/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace cloudplane {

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
  // A device or a pipe can't be replaced by a rename (and renaming over
  // /dev/full would destroy it): write to it in place.
  struct stat target {};
  if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    if (S_ISDIR(target.st_mode)) {
      error = CannotWrite(path, std::strerror(EISDIR));
      return false;
    }
    stream_ = std::fopen(path.c_str(), "wb");
    if (stream_ == nullptr) {
      error = CannotWrite(path, std::strerror(errno));
      return false;
    }
    inPlace_ = true;
    return true;
  }
  const auto slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = directory + "." + name + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = CannotWrite(path, std::strerror(errno));
    return false;
  }
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    error = CannotWrite(path, std::strerror(errno));
    close(fd);
    unlink(pattern.c_str());
    return false;
  }
  temporary_ = pattern;
  return true;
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
  int reason = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (ok && !inPlace && std::rename(temporary.c_str(), path_.c_str()) != 0) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    if (!inPlace) unlink(temporary.c_str());
    error = CannotWrite(path_, std::strerror(reason));
  }
  return ok;
}

void AtomicFile::Abandon() {
  if (stream_ != nullptr && (inPlace_ || !temporary_.empty())) std::fclose(stream_);
  inPlace_ = false;
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace cloudplane

// What every platform's AtomicFile shares: the error line, ownership moved
// from one object to another (every member, the Linux form's directory
// descriptors too, so one definition serves every form), and
// writing through the descriptor's write loop.
#include "host/platform/atomic_file.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "host/platform/descriptor_writer.h"

namespace cloudplane {

std::string CannotWrite(const std::string& path, std::string_view reason) {
  const std::string where = path == "-" ? std::string("to standard output") : path;
  return "cannot write " + where + ": " + std::string(reason);
}

AtomicFile::~AtomicFile() { Abandon(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      kind_(std::exchange(other.kind_, Kind::kNone)),
      fd_(std::exchange(other.fd_, -1)),
      directory_(std::exchange(other.directory_, -1)),
      name_(std::move(other.name_)),
      target_(std::exchange(other.target_, -1)),
      temporaryDirectory_(std::exchange(other.temporaryDirectory_, -1)),
      temporary_(std::move(other.temporary_)),
      slot_(std::exchange(other.slot_, -1)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    path_ = std::move(other.path_);
    kind_ = std::exchange(other.kind_, Kind::kNone);
    fd_ = std::exchange(other.fd_, -1);
    directory_ = std::exchange(other.directory_, -1);
    name_ = std::move(other.name_);
    target_ = std::exchange(other.target_, -1);
    temporaryDirectory_ = std::exchange(other.temporaryDirectory_, -1);
    temporary_ = std::move(other.temporary_);
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

bool AtomicFile::Write(const void* bytes, std::size_t size, std::string& error) {
  if (fd_ < 0) {
    error = CannotWrite(path_, "not open");
    return false;
  }
  const int reason = WriteReason(bytes, size);
  if (reason == 0) return true;
  if (reason == EINTR) {
    error.clear();
  } else {
    error = CannotWrite(path_, std::strerror(reason));
  }
  return false;
}

// Not const: writing changes the file this object stands for.
int AtomicFile::WriteReason(const void* bytes, std::size_t size) {  // NOLINT(readability-make-member-function-const)
  if (fd_ < 0) return EBADF;
  int reason = 0;
  switch (WriteAll(fd_, bytes, size, reason)) {
    case WriteResult::kWritten:
      return 0;
    case WriteResult::kStopped:
      return EINTR;
    case WriteResult::kFailed:
      break;
  }
  return reason != 0 ? reason : EIO;
}

}  // namespace cloudplane

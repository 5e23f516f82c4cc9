// What AtomicFile's POSIX and Windows forms share: the error line, and
// ownership moved from one object to another (every member, the POSIX
// form's directory descriptors too, so one definition serves both).
#include <string>
#include <string_view>
#include <utility>

#include "host/capture/atomic_file.h"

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

}  // namespace cloudplane

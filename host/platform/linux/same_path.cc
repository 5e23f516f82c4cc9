#include "host/platform/same_path.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace cloudplane {
namespace {

// The file's directory made absolute and free of links, then its name.
std::string Resolved(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(directory.c_str(), nullptr), &std::free);
  std::string resolved = real ? std::string(real.get()) : directory;
  if (resolved.back() != '/') resolved += '/';
  return resolved + name;
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return false;
  if (a == b || Resolved(a) == Resolved(b)) return true;
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace cloudplane

// Scratch: a directory for a benchmark's files, /tmp/cloudplane-bench.XXXXXX,
// removed with its files when the object goes; FileBytes: a file's size.
//
//   const Scratch scratch;
//   if (!scratch.ok()) ...
//   const std::string path = scratch / "run.webp";
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace cloudplane::bench {

class Scratch {
 public:
  Scratch() {
    std::string pattern = "/tmp/cloudplane-bench.XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool ok() const { return !path_.empty(); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The size of the file at `path` in bytes; 0 when there is none.
inline double FileBytes(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) : 0;
}

}  // namespace cloudplane::bench

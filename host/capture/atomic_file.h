// AtomicFile: a file that appears completely or not at all.
//
// Open() creates a temporary file in the target's directory; write through
// stream(); Commit() flushes, closes and renames it onto the target. If the
// object goes away uncommitted, or Commit() fails, the temporary is removed
// and the target is left as it was. The path "-" stands for standard output;
// a target that exists and is not a regular file (a device such as
// /dev/full, a pipe) is written in place, since it can't be renamed over.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace cloudplane {

// The line for a file that can't be written: "cannot write PATH: REASON",
// or "cannot write to standard output: REASON" for "-".
std::string CannotWrite(const std::string& path, std::string_view reason);

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // On failure returns false with a one-line reason in `error`.
  bool Open(const std::string& path, std::string& error);
  bool Commit(std::string& error);
  // Removes the temporary file now.
  void Abandon();

  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }
  bool is_open() const { return stream_ != nullptr; }

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  bool inPlace_ = false;
};

}  // namespace cloudplane

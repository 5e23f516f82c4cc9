// ByteSink: where a module loaded on demand (the video and WebP modules)
// writes a file that the host owns: plain callbacks over the host's
// AtomicFile, so the host keeps the file's atomicity and its error lines and
// nothing that allocates crosses between the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cloudplane {

struct ByteSink {
  void* context = nullptr;
  // Writes all `size` bytes; 0, or the errno of the failure.
  int (*write)(void* context, const std::uint8_t* bytes, std::size_t size) = nullptr;
  // As fseek (SEEK_SET, SEEK_CUR, SEEK_END) then ftell: the new position, or
  // minus the errno.
  std::int64_t (*seek)(void* context, std::int64_t offset, int whence) = nullptr;
};

class AtomicFile;

// A sink over `file` that keeps its first failure's errno in `*failure`.
struct FileSink {
  AtomicFile* file = nullptr;
  int failure = 0;
};
ByteSink SinkOver(FileSink& sink);

// A module's one-line reason, from the C string it filled in.
inline std::string ModuleReason(const char* text) { return text[0] != '\0' ? text : "unknown failure"; }

}  // namespace cloudplane

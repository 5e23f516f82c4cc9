/*
 * Feeds a string to giflib through a read callback and returns the decoded file, or null with an
 * error code.
 */
#include "tests/support/gif_memory.h"

#include <algorithm>
#include <cstddef>

namespace cloudplane::testing {
namespace {

struct MemoryReader {
  const std::string* bytes = nullptr;
  std::size_t at = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  // Near the end this hands over only the bytes left, then 0, so a truncated file cannot read past
  // the string.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), reader->bytes->size() - reader->at);
  std::copy_n(reader->bytes->data() + reader->at, n, out);
  reader->at += n;
  return static_cast<int>(n);
}

}  // namespace

GifPtr DecodeGif(const std::string& bytes, int& error) {
  // The reader is needed only while giflib reads, which DGifSlurp finishes.
  MemoryReader reader{&bytes};
  error = 0;
  GifPtr gif(DGifOpen(&reader, ReadMemory, &error));
  if (gif == nullptr) return nullptr;
  if (DGifSlurp(gif.get()) != GIF_OK) {
    error = gif->Error;
    return nullptr;
  }
  // Clears the pointer to the local reader, which would dangle after the return.
  gif->UserData = nullptr;
  return gif;
}

}  // namespace cloudplane::testing

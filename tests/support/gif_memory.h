// GIF files in memory decoded whole by giflib, for the tests of the GIF
// coder and recorder: DecodeGif(bytes, error) reads them through a reader
// of the bytes (DGifOpen, then DGifSlurp) and hands back the decoded file,
// closed when the pointer goes.
#pragma once

#include <gif_lib.h>

#include <memory>
#include <string>

namespace cloudplane::testing {

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// nullptr, with giflib's error code in `error`, when the bytes don't decode.
GifPtr DecodeGif(const std::string& bytes, int& error);

}  // namespace cloudplane::testing

#include "host/capture/pictures/byte_sink.h"

#include "host/platform/atomic_file.h"

namespace cloudplane {
namespace {

int WriteFile(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto* sink = static_cast<FileSink*>(context);
  if (sink->failure == 0 && size > 0) sink->failure = sink->file->WriteReason(bytes, size);
  return sink->failure;
}

std::int64_t SeekFile(void* context, std::int64_t offset, int whence) {
  auto* sink = static_cast<FileSink*>(context);
  if (sink->failure != 0) return -sink->failure;
  return sink->file->Seek(offset, whence);
}

}  // namespace

// The result holds the address of `sink`, which must outlive it.
ByteSink SinkOver(FileSink& sink) { return ByteSink{&sink, WriteFile, SeekFile}; }

}  // namespace cloudplane

#include "host/capture/pictures/byte_sink.h"

#include <cerrno>
#include <cstdio>

#include "host/capture/atomic_file.h"

namespace cloudplane {
namespace {

int WriteFile(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto* sink = static_cast<FileSink*>(context);
  if (sink->failure != 0) return sink->failure;
  if (size > 0 && std::fwrite(bytes, 1, size, sink->file->stream()) != size) sink->failure = errno != 0 ? errno : EIO;
  return sink->failure;
}

std::int64_t SeekFile(void* context, std::int64_t offset, int whence) {
  auto* sink = static_cast<FileSink*>(context);
  if (sink->failure != 0) return -sink->failure;
  std::FILE* stream = sink->file->stream();
  if (std::fseek(stream, static_cast<long>(offset), whence) != 0) return -(errno != 0 ? errno : EIO);
  const long position = std::ftell(stream);
  return position >= 0 ? position : -(errno != 0 ? errno : EIO);
}

}  // namespace

ByteSink SinkOver(FileSink& sink) { return ByteSink{&sink, WriteFile, SeekFile}; }

}  // namespace cloudplane

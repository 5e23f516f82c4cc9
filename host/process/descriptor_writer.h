// WriteAll: bytes to a file descriptor, all of them, unless the write fails
// or a stop signal (signals.h) says to give up.
//
// A regular file takes the bytes in as few writes as it will. Anything else
// (a pipe, a FIFO, a terminal, a socket) is waited on with poll() beside the
// stop signal, then given at most what a pipe takes without blocking
// (PIPE_BUF bytes), so a reader that stalls can hold the run up only until a
// stop signal comes. A descriptor that is non-blocking is waited on too.
// Returns kWritten, kStopped (a stop signal came first; some bytes may have
// gone out) or kFailed with the errno value in `error`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cloudplane {

enum class WriteResult : std::uint8_t { kWritten, kStopped, kFailed };

WriteResult WriteAll(int fd, const void* bytes, std::size_t size, int& error);

}  // namespace cloudplane

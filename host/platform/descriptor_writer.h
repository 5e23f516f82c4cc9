// WriteAll: bytes to a file descriptor, all of them, unless the write fails
// or a stop signal (signals.h) says to give up.
//
// A regular file takes the bytes in as few writes as it will. A descriptor
// that doesn't block takes what it can, and is waited on with poll() beside
// the stop signal when it is full. Anything else that could block (a pipe,
// a FIFO, a terminal, a socket) is waited on first and then given at most
// what a pipe takes without blocking (PIPE_BUF bytes). So a reader that
// stalls holds the run up only until a stop signal comes. Returns kWritten,
// kStopped (a stop signal came first; some bytes may have gone out) or
// kFailed with the errno value in `error`.
//
// NonBlockingTwin(fd): the pipe, FIFO or device that `fd` writes to, opened
// once more without blocking, so WriteAll can write it in large pieces
// without changing the descriptor others share (a shell's pipe); -1 for a
// regular file, a descriptor not open for writing, or when there is none to
// be had. The caller closes it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cloudplane {

enum class WriteResult : std::uint8_t { kWritten, kStopped, kFailed };

WriteResult WriteAll(int fd, const void* bytes, std::size_t size, int& error);
int NonBlockingTwin(int fd);

}  // namespace cloudplane

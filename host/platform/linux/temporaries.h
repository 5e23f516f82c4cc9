// The temporary files this process has made and not yet renamed or removed,
// kept where a signal handler can reach them.
//
// RegisterTemporary(directory, name) notes a file `name` in the directory
// open as descriptor `directory` and returns its slot, or -1 when the
// registry is full (kMaxTemporaries) or the name too long (kMaxTemporaryName
// bytes); ForgetTemporary(slot) drops it once it is renamed or removed (keep
// the directory open until then). RemoveTemporaries() unlinks every file
// still noted; it is async-signal-safe, so a handler for a signal that ends
// the process can leave nothing behind. Any thread may call any of them.
#pragma once

#include <cstddef>

namespace cloudplane {

inline constexpr int kMaxTemporaries = 1024;
inline constexpr std::size_t kMaxTemporaryName = 63;

int RegisterTemporary(int directory, const char* name);
void ForgetTemporary(int slot);
void RemoveTemporaries();

}  // namespace cloudplane

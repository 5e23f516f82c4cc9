#include "host/platform/linux/temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace cloudplane {
namespace {

// A slot is claimed before its name is written and published by storing the
// directory last, so a handler that sees a directory sees its whole name.
struct Slot {
  std::atomic<bool> claimed{false};
  std::atomic<int> directory{-1};
  std::array<char, kMaxTemporaryName + 1> name{};
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler reads the slots");

// Zero-initialised storage: untouched pages cost nothing.
std::array<Slot, kMaxTemporaries> slots;

}  // namespace

int RegisterTemporary(int directory, const char* name) {
  const std::size_t length = std::strlen(name);
  if (directory < 0 || length > kMaxTemporaryName) return -1;
  for (int i = 0; i < kMaxTemporaries; ++i) {
    Slot& slot = slots[static_cast<std::size_t>(i)];
    bool expected = false;
    if (!slot.claimed.compare_exchange_strong(expected, true)) continue;
    std::memcpy(slot.name.data(), name, length + 1);
    slot.directory.store(directory, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetTemporary(int slot) {
  if (slot < 0 || slot >= kMaxTemporaries) return;
  Slot& entry = slots[static_cast<std::size_t>(slot)];
  entry.directory.store(-1, std::memory_order_release);
  entry.claimed.store(false, std::memory_order_release);
}

void RemoveTemporaries() {
  for (Slot& slot : slots) {
    const int directory = slot.directory.load(std::memory_order_acquire);
    if (directory >= 0) unlinkat(directory, slot.name.data(), 0);
  }
}

}  // namespace cloudplane

#include "host/platform/allocator.h"

namespace cloudplane {

// The process heap is one for every thread: nothing to share.
void ShareAllocatorPools(int /*pools*/) {}

}  // namespace cloudplane

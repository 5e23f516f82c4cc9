// The heap as this test binary sees it: global operator new and delete are
// replaced (counting_allocator.cc), so every allocation made through them is
// counted, and the allocations and bytes not yet given back are known.
// Compare two Heap() readings to see whether some work allocated, and
// whether it returned everything it took.
#pragma once

namespace cloudplane::testing {

struct HeapCount {
  long allocations;  // made so far
  long live;         // not yet deleted
  long liveBytes;    // their size as the allocator reserved it
};

HeapCount Heap();

}  // namespace cloudplane::testing

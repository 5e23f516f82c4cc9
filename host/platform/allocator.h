// ShareAllocatorPools: holds the C library's allocator to at most `pools`
// pools for the whole process from now on, so that the threads an encoder
// starts (dozens for SVT-AV1) share them rather than each freeing into a
// pool of its own that the others never reuse. Call it before those threads
// start. Where the allocator keeps no pools per thread it does nothing.
#pragma once

namespace cloudplane {

void ShareAllocatorPools(int pools);

}  // namespace cloudplane

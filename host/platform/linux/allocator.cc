#include "host/platform/allocator.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cloudplane {

void ShareAllocatorPools(int pools) {
#if defined(__GLIBC__)
  // glibc's arenas: it fixes their most the first time it needs one more
  // than eight, so this holds only if it comes before that.
  mallopt(M_ARENA_MAX, pools);
#else
  static_cast<void>(pools);
#endif
}

}  // namespace cloudplane

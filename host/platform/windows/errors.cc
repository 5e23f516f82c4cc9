#include "host/platform/errors.h"

#include <io.h>

#include <algorithm>
#include <climits>

namespace cloudplane {

void WriteStandardError(const char* bytes, std::size_t size) {
  while (size > 0) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
    const int written = _write(2, bytes, chunk);
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace cloudplane

// UsableCores: how many processors this process may run on (its affinity
// mask, so `taskset -c 0,1` counts as two), at least 1.
#pragma once

namespace cloudplane {

int UsableCores();

}  // namespace cloudplane

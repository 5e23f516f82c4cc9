#include "host/platform/cores.h"

#include <windows.h>

#include <algorithm>
#include <bit>

namespace cloudplane {

int UsableCores() {
  // The process's affinity mask, as `start /affinity` or a job sets it; the
  // processors of every group when the system won't say.
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    return std::popcount(static_cast<unsigned long long>(process));
  }
  return std::max(1, static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)));
}

}  // namespace cloudplane

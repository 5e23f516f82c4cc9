// RunInDosBox: one DOS program run headless in DOSBox, from a folder of its
// own, through dos/dosbox.sh.
//
// The result holds what the program left: its exit code (ERRORLEVEL), its
// redirected standard output and the folder with any files it wrote. A run
// that DOSBox doesn't finish within the time limit is killed and reported.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/capture_support.h"

namespace cloudplane::testing {

struct DosRun {
  std::shared_ptr<TempDir> folder = std::make_shared<TempDir>();
  bool finished = false;  // DOSBox ended in time, with an exit code
  std::string failure;    // why not, when it didn't
  int exitCode = -1;      // the program's ERRORLEVEL
  std::string out;        // its standard output
  std::string FileIn(const std::string& name) const { return ReadFile((*folder) / name); }
};

// The folder of the DOS programs (CLOUDPLANE_DOS_DIR), or "" when unset.
std::string DosProgramDir();

// Runs `program` (a name in DosProgramDir()) with `args`; `cycles` is the
// DOSBox setting ("max" or e.g. "fixed 25000").
DosRun RunInDosBox(const std::string& program, const std::vector<std::string>& args = {},
                   const std::string& cycles = "max", double timeoutSeconds = 180);

}  // namespace cloudplane::testing

/*
 * Hands a shell script a fresh folder and the DOS program's path, then builds the result from the
 * RC.TXT and OUT.TXT found in that folder.
 */
#include "tests/dos/dosbox_run.h"

#include <cstdlib>

#include "tests/support/process.h"

namespace cloudplane::testing {

std::string DosProgramDir() {
  const char* dir = std::getenv("CLOUDPLANE_DOS_DIR");
  return dir == nullptr ? "" : dir;
}

DosRun RunInDosBox(const std::string& program, const std::vector<std::string>& args, const std::string& cycles,
                   double timeoutSeconds) {
  DosRun run;
  std::vector<std::string> argv = {"/bin/sh", CLOUDPLANE_DOSBOX_SCRIPT,       "run", run.folder->path(),
                                   cycles,    DosProgramDir() + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  // The script's own limit goes first; this one only catches the script.
  const std::string limit = std::to_string(static_cast<int>(timeoutSeconds));
  // Goes in front of /bin/sh so that env sets the limit for the script, in whole seconds.
  argv.insert(argv.begin(), {"/usr/bin/env", "DOSBOX_TIMEOUT=" + limit});
  // With the default limit the script gets 180 seconds and this call 210.
  const ProcessResult result = RunProcess(argv, std::nullopt, timeoutSeconds + 30);

  const std::string code = ReadFile(run.folder->path() + "/RC.TXT");
  if (result.timedOut || result.exitCode != 0 || code.empty()) {
    run.failure = program + " in DOSBox: " + (result.timedOut ? "timed out" : result.err);
    // The text holds at least " in DOSBox: ", so back() has a character to read.
    if (run.failure.back() == '\n') run.failure.pop_back();
    if (code.empty() && result.exitCode == 0) run.failure += "no exit code recorded";
    return run;
  }
  run.finished = true;
  // atoi stops at the first non-digit, so a line ending after the code is ignored.
  run.exitCode = std::atoi(code.c_str());
  run.out = ReadFile(run.folder->path() + "/OUT.TXT");
  return run;
}

}  // namespace cloudplane::testing

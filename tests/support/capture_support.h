// Support for the capture tests: a scratch directory, whole files, and the
// program run in-process with a callback at every frame it draws.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "machine/virtual_pc.h"
#include "tests/support/process.h"

namespace cloudplane::testing {

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the directory, sorted.
  std::vector<std::string> Names() const;
  // `arg` with its "DIR", if it has one, replaced by the directory's path.
  std::string Expand(std::string arg) const;

 private:
  std::string path_;
};

// The names in a directory, sorted.
std::vector<std::string> NamesIn(const std::string& folder);

inline constexpr int kWholeRun = 0;

// Runs the program on a VirtualPc; `onFrame(k, pc)` is called at the refresh
// that shows drawn frame k (0 = FrameCounter -1499). `frames` ends the run
// by a key: 1 is a key typed ahead (waiting before the run), n > 1 a key
// pressed while frame n - 1 is shown; kWholeRun presses none. `observers`
// are attached too (a recorder under test).
void RunInProcess(int frames, const std::function<void(int, const VirtualPc&)>& onFrame,
                  const std::vector<PcObserver*>& observers = {});

}  // namespace cloudplane::testing

// MapExport: the finished 256x256 map (NoiseSeed 2) as an indexed PNG with
// the program's palette, a tile that repeats without a seam.
//
// Open() creates the file's temporary before the run, so a bad path is known
// at once. Attached to the VirtualPc, it writes and commits the file at the
// first refresh, which comes once the program has built its map; a run that
// fails before that (no memory for the work blocks) leaves no file. Failed()
// tells whether the file went unwritten, with a one-line reason.
#pragma once

#include <string>

#include "host/atomic_file.h"
#include "machine/virtual_pc.h"

namespace cloudplane {

class MapExport final : public PcObserver {
 public:
  bool Open(const std::string& path, std::string& error) { return file_.Open(path, error); }
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override;
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  AtomicFile file_;
  std::string error_;
};

}  // namespace cloudplane

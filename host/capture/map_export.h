// MapExport: the finished 256x256 map (from the run's noise seed, the
// program's own 2 unless --seed chose another) as an indexed PNG with the
// program's palette, a tile that repeats without a seam.
//
// A Capture (capture.h). Open() creates the file's temporary before the run,
// so a bad path is known at once. Attached to the VirtualPc, it writes and
// commits the file at the first refresh, which comes once the program has
// built its map; a run that fails before that (no memory for the work
// blocks) leaves no file.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/capture.h"
#include "host/platform/atomic_file.h"
#include "machine/virtual_pc.h"

namespace cloudplane {

class MapExport final : public Capture {
 public:
  bool Open(const std::string& path, std::uint32_t mapSeed, std::string& error) {
    mapSeed_ = mapSeed;
    return file_.Open(path, error);
  }
  void OnFrame(const ShownFrame& frame) override;
  // The file is complete from the first refresh on; one never written is
  // dropped.
  void Finish(bool /*completed*/) override { file_.Abandon(); }

 private:
  AtomicFile file_;
  std::uint32_t mapSeed_ = 0;
};

}  // namespace cloudplane

// WebRemaster: what the page's remastered view needs from the program's
// side: the DAC the program loaded and the clock of its frames.
//
// The feed tells it the DAC and each frame shown, with the moment it was due
// (ms of performance.now(), the pacer's due time), on a RemasterClock. The
// page reads both through web_main.cc's exports: the DAC once, for the
// worker that draws the pictures (remaster_worker.cc), and at each animation
// frame the frame counter T for the moment the picture it asks for will be
// shown. Reset(fps, endless) starts a new run's clock at the run's emulated
// rate, on the flight's clock or the endless one; SetEndless switches it
// while the run goes on.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/virtual_pc.h"
#include "screen/remaster_clock.h"

namespace cloudplane {

class WebRemaster {
 public:
  void Reset(double fps, bool endless);
  void SetEndless(bool endless) { clock_.SetEndless(endless); }
  bool Endless() const { return clock_.Endless(); }
  void SetDac(const DacTable& dac) { dac_ = dac; }
  void FrameShown(std::int32_t counter, double dueMs) { clock_.FrameShown(counter, dueMs / 1e3); }

  // The DAC once the program has shown a frame, else nullptr.
  const DacTable* Dac() const { return dac_ ? &*dac_ : nullptr; }
  // T for the moment (at most 1551 but on the endless clock), or nullopt
  // before the first frame.
  std::optional<double> CounterAt(double shownAtMs);

 private:
  std::optional<DacTable> dac_;
  RemasterClock clock_{kRemasterDefaultFps};
};

// The page's one remastered view, kept across runs.
WebRemaster& PageRemaster();

}  // namespace cloudplane

// The remastered view's clock: which frame counter a moment shows.
//
// The flight is a function of the frame counter alone, so the remastered view
// evaluates it at a continuous counter T: T = -1499 at the first picture shown
// and T advances by `fps` per second (the emulated refresh rate, 70.086 Hz
// unless the user sets --fps). The run ends, as the exact one does after its
// last frame, once T has passed 1551.
//
//   const double counter = RemasterCounterAt(secondsSinceFirstPicture, fps);
//   if (RemasterRunEnded(counter)) ...;
#pragma once

#include "driver/demo.h"
#include "machine/virtual_pc.h"

namespace cloudplane {

// The VGA's mode 13h refresh, 70.086 Hz.
inline constexpr double kRemasterDefaultFps = kVgaRefreshHz;
inline constexpr double kRemasterFirstCounter = kFirstFrame;
inline constexpr double kRemasterLastCounter = kLastFrame;

constexpr double RemasterCounterAt(double seconds, double fps = kRemasterDefaultFps) {
  return kRemasterFirstCounter + seconds * fps;
}

// True once the counter is past the last frame: the moment the run ends.
constexpr bool RemasterRunEnded(double counter) { return counter > kRemasterLastCounter; }

}  // namespace cloudplane

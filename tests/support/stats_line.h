// StatsFrames: the frame count of the --stats line that ends a run's
// standard error (or comes just before the window's and the remastered
// view's lines, "N pictures presented ...", "N remastered pictures ..."), or
// -1 when that line is not such a line.
//
// The line is "0 frames shown", "1 frame shown in T ms, R frames per second"
// or "N frames shown in T s, R frames per second" (T in ms under a second):
// a count with the right noun, then a time and a rate.
#pragma once

#include <string>

namespace cloudplane::testing {

int StatsFrames(const std::string& err);

}  // namespace cloudplane::testing

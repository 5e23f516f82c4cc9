// A progress line on a terminal: a bar, frames done of the total, percent,
// elapsed and remaining time, redrawn in place with \r at most ten times a
// second, within the terminal's width. FormatProgress makes the line;
// ProgressBar draws it at the width the terminal has at each redraw.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace cloudplane {

// E.g. "[#######-------------]  1017/3051  33%  0.4 s elapsed, 0.8 s left",
// at most `columns` - 1 characters (a terminal that filled its last column
// would wrap): narrower, the bar shrinks to 10, then the words go, the
// elapsed time first.
std::string FormatProgress(int done, int total, double elapsedSeconds, int columns = 80);

class ProgressBar {
 public:
  ProgressBar(std::FILE* out, int total);
  void Update(int done);
  // Draws the last state and ends the line.
  void Finish(int done);

 private:
  void Draw(int done);

  std::FILE* out_;
  int total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_{};
  int drawnWidth_ = 0;
  bool drawn_ = false;
};

}  // namespace cloudplane

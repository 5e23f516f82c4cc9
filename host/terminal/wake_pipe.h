// WakePipe: a pipe that wakes a thread sleeping in poll().
//
// Notify() may be called from any thread and from a signal handler (it only
// writes a byte, and a full pipe is already a wake-up); the sleeper polls
// ReadEnd() for input and Drain()s it before looking at what changed.
#pragma once

namespace cloudplane {

class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  bool Ok() const { return ends_[0] >= 0; }
  int ReadEnd() const { return ends_[0]; }
  void Notify() const;
  void Drain() const;

 private:
  int ends_[2] = {-1, -1};
};

}  // namespace cloudplane

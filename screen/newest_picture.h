// NewestPicture: the newest of a stream of pictures, handed from the side
// that draws them to the side that shows them, which takes only the newest
// and so skips any it had no time for instead of queueing them.
//
//   producer: bool wasWaiting = newest.Publish(buffer);  // under the owner's lock
//   consumer: if (newest.Take(buffer)) Show(buffer);     // likewise
//
// Both swap buffers rather than copy: Publish hands back one of the same
// size to draw the next picture in. It holds no lock of its own; the owner
// (the window's mailbox, the terminal's slot) calls it under its own.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace cloudplane {

class NewestPicture {
 public:
  using Pixels = std::vector<std::uint32_t>;

  // Makes `picture` the newest; whether one was already waiting (not yet
  // taken), in which case the consumer has already been told.
  bool Publish(Pixels& picture) {
    pending_.swap(picture);
    if (picture.size() != pending_.size()) picture.resize(pending_.size());
    return std::exchange(waiting_, true);
  }

  // Swaps the newest picture into `picture` if one is waiting.
  bool Take(Pixels& picture) {
    if (!waiting_) return false;
    pending_.swap(picture);
    waiting_ = false;
    return true;
  }

  bool Waiting() const { return waiting_; }

 private:
  Pixels pending_;
  bool waiting_ = false;
};

}  // namespace cloudplane

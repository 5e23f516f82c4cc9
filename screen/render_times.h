// RenderTimes: how many pictures a host rendered and how long each took, for
// --stats (the mean and the worst).
//
//   RenderTimes times;
//   times.Add(seconds);                 // once per picture
//   times.MeanSeconds(), times.WorstSeconds();
#pragma once

#include <algorithm>

namespace cloudplane {

class RenderTimes {
 public:
  void Add(double seconds) {
    ++count_;
    total_ += seconds;
    worst_ = std::max(worst_, seconds);
  }
  void Add(const RenderTimes& other) {
    count_ += other.count_;
    total_ += other.total_;
    worst_ = std::max(worst_, other.worst_);
  }
  int Count() const { return count_; }
  double MeanSeconds() const { return count_ > 0 ? total_ / count_ : 0.0; }
  double WorstSeconds() const { return worst_; }

 private:
  int count_ = 0;
  double total_ = 0;
  double worst_ = 0;
};

}  // namespace cloudplane

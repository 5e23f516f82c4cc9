#include "host/capture/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace cloudplane {
namespace {

constexpr int kBarWidth = 20;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Seconds as "12.3 s" below a minute, else "m:ss".
std::string Duration(double seconds) {
  char text[32];
  if (seconds < 59.95) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else {
    const long whole = std::lround(seconds);
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

std::string FormatProgress(int done, int total, double elapsedSeconds) {
  total = std::max(total, 1);
  done = std::clamp(done, 0, total);
  const int filled = done * kBarWidth / total;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarWidth - filled), '-');
  const std::string left =
      done > 0 ? Duration(elapsedSeconds * (total - done) / done) + " left" : std::string("time left unknown");
  char text[160];
  std::snprintf(text, sizeof text, "[%s] %5d/%d %3d%%  %s elapsed, %s", bar.c_str(), done, total, done * 100 / total,
                Duration(elapsedSeconds).c_str(), left.c_str());
  return text;
}

ProgressBar::ProgressBar(std::FILE* out, int total)
    : out_(out), total_(total), start_(std::chrono::steady_clock::now()) {}

void ProgressBar::Update(int done) {
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - lastDrawn_ < kRedrawInterval) return;
  lastDrawn_ = now;
  Draw(done);
}

void ProgressBar::Finish(int done) {
  Draw(done);
  std::fputc('\n', out_);
  std::fflush(out_);
}

void ProgressBar::Draw(int done) {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // Padding clears what a longer previous line left behind.
  std::fprintf(out_, "\r%-72s", FormatProgress(done, total_, elapsed).c_str());
  std::fflush(out_);
  drawn_ = true;
}

}  // namespace cloudplane

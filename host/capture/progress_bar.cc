#include "host/capture/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/platform/terminal.h"

namespace cloudplane {
namespace {

constexpr int kBarWidth = 20;
constexpr int kShortestBar = 10;
constexpr int kDefaultColumns = 80;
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

// The terminal's width on `out`, or the usual 80 when it won't say.
int Columns(std::FILE* out) {
  const int columns = TerminalColumns(fileno(out));
  return columns > 0 ? columns : kDefaultColumns;
}

}  // namespace

std::string FormatProgress(int done, int total, double elapsedSeconds, int columns) {
  total = std::max(total, 1);
  done = std::clamp(done, 0, total);
  const int percent = done * 100 / total;
  const std::string left =
      done > 0 ? Duration(elapsedSeconds * (total - done) / done) + " left" : std::string("time left unknown");
  // What follows the bar, from the whole story down to the percentage.
  char tails[4][160];
  std::snprintf(tails[0], sizeof tails[0], " %5d/%d %3d%%  %s elapsed, %s", done, total, percent,
                Duration(elapsedSeconds).c_str(), left.c_str());
  std::snprintf(tails[1], sizeof tails[1], " %d/%d %3d%%  %s", done, total, percent, left.c_str());
  std::snprintf(tails[2], sizeof tails[2], " %3d%%  %s", percent, left.c_str());
  std::snprintf(tails[3], sizeof tails[3], " %3d%%", percent);
  // The last column stays free: a terminal that wraps there would scroll.
  const int room = columns - 1;
  for (const char* tail : tails) {
    const int barWidth = std::min(kBarWidth, room - 2 - static_cast<int>(std::string_view(tail).size()));
    if (barWidth < kShortestBar) continue;
    const int filled = done * barWidth / total;
    std::string line(static_cast<std::size_t>(barWidth + 2), '-');
    line.front() = '[';
    line.back() = ']';
    std::fill_n(line.begin() + 1, filled, '#');
    return line + tail;
  }
  return std::string(tails[3] + 1).substr(0, static_cast<std::size_t>(std::max(room, 0)));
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
  const int columns = Columns(out_);
  const std::string line = FormatProgress(done, total_, elapsed, columns);
  // Padding clears what a longer previous line left behind, within the
  // terminal's width.
  const int width = std::max(static_cast<int>(line.size()), std::min(drawnWidth_, columns - 1));
  std::fprintf(out_, "\r%-*s", width, line.c_str());
  std::fflush(out_);
  drawnWidth_ = static_cast<int>(line.size());
  drawn_ = true;
}

}  // namespace cloudplane

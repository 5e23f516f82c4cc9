// The terminal host's work a frame, side by side at two terminal sizes and
// in both colour modes: the screen box-filtered to the terminal's pixels,
// (in 256 colours) dithered to palette entries, and the changed cells encoded.
// Consecutive frames of the run, as the terminal gets them when it keeps up;
// bytes_per_frame is what the terminal is sent for each. TerminalPalette
// times the 256-colour step alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "host/terminal/cell_encoder.h"
#include "host/terminal/screen_scaler.h"
#include "host/terminal/terminal_colours.h"
#include "tests/support/frame_screen.h"

namespace cloudplane::bench {
namespace {

constexpr int kScreens = 64;

const std::vector<std::vector<std::uint32_t>>& Screens() {
  static const std::vector<std::vector<std::uint32_t>> screens = [] {
    std::vector<std::vector<std::uint32_t>> made;
    made.reserve(kScreens);
    for (int i = 0; i < kScreens; ++i) made.push_back(testing::FrameScreen(kFirstFrame + i));
    return made;
  }();
  return screens;
}

void TerminalFrame(benchmark::State& state, int columns, int rows, ColourMode mode) {
  const auto& screens = Screens();
  ScreenScaler scaler;
  scaler.Resize(columns, 2 * rows);
  CellEncoder encoder(mode);
  encoder.Reset(columns, rows);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(columns) * static_cast<std::size_t>(2 * rows));
  std::string bytes;
  const auto frame = [&](const std::vector<std::uint32_t>& screen) {
    scaler.Scale(screen.data(), pixels.data());
    if (mode == ColourMode::kPalette256) DitherXterm256(pixels.data(), columns, 2 * rows);
    encoder.Encode(pixels.data(), bytes);
  };
  // The first frame writes every cell; the figures are for the ones after.
  frame(screens[0]);
  std::size_t next = 1;
  double sent = 0;
  for ([[maybe_unused]] auto _ : state) {
    bytes.clear();
    frame(screens[next]);
    benchmark::DoNotOptimize(bytes.data());
    sent += static_cast<double>(bytes.size());
    next = next + 1 < screens.size() ? next + 1 : 1;
  }
  state.counters["bytes_per_frame"] = sent / static_cast<double>(state.iterations());
}

// The 256-colour step alone, on one 160x50 terminal's pixels: each pixel's
// nearest entry beside the dither.
void TerminalPalette(benchmark::State& state, bool dither) {
  constexpr int kColumns = 160;
  constexpr int kPixelRows = 100;
  ScreenScaler scaler;
  scaler.Resize(kColumns, kPixelRows);
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kColumns) * kPixelRows);
  scaler.Scale(Screens()[0].data(), picture.data());
  std::vector<std::uint32_t> pixels(picture.size());
  for ([[maybe_unused]] auto _ : state) {
    std::copy(picture.begin(), picture.end(), pixels.begin());
    if (dither) {
      DitherXterm256(pixels.data(), kColumns, kPixelRows);
    } else {
      for (std::uint32_t& pixel : pixels) pixel = Xterm256Index(pixel);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}

BENCHMARK_CAPTURE(TerminalPalette, 160x50 - nearest, false);
BENCHMARK_CAPTURE(TerminalPalette, 160x50 - dither, true);

BENCHMARK_CAPTURE(TerminalFrame, 80x25 - 24bit, 80, 25, ColourMode::kTrueColour);
BENCHMARK_CAPTURE(TerminalFrame, 160x50 - 24bit, 160, 50, ColourMode::kTrueColour);
BENCHMARK_CAPTURE(TerminalFrame, 80x25 - 256, 80, 25, ColourMode::kPalette256);
BENCHMARK_CAPTURE(TerminalFrame, 160x50 - 256, 160, 50, ColourMode::kPalette256);

}  // namespace
}  // namespace cloudplane::bench

// The terminal host's work a frame, side by side at two terminal sizes and
// in both colour modes: the screen box-filtered to the terminal's pixels,
// (in 256 colours) dithered to palette entries, and the changed cells encoded.
// Consecutive frames of the run, as the terminal gets them when it keeps up;
// bytes_per_frame is what the terminal is sent for each. TerminalPalette
// times the 256-colour step alone.
//
// TerminalPainter is a frame as each way of drawing sends it, at 160x50
// cells of 8x16 pixels (1280x800): cells, sixel and kitty, in the exact view
// (consecutive screens) and the remastered one (pictures rendered before,
// at consecutive moments 1/60 s apart, so the figure is the terminal's part
// alone); link_fps_10MBps and link_fps_1MBps are the frames a second such a
// frame allows over a link of that rate, at most the view's own rate (70 or
// 60).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/palette.h"
#include "driver/demo.h"
#include "host/terminal/cell_encoder.h"
#include "host/terminal/frame_painters.h"
#include "host/terminal/screen_scaler.h"
#include "host/terminal/terminal_colours.h"
#include "remaster/render_remaster.h"
#include "screen/remaster_view.h"
#include "tests/support/built_map.h"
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

// A view of pictures made before: the screens of the run, or remastered
// pictures at both sizes a painter asks for.
class PreparedView final : public TerminalView {
 public:
  explicit PreparedView(bool remaster) : remaster_(remaster) {}
  bool TakeNew() override {
    next_ = next_ + 1 < kScreens ? next_ + 1 : 0;
    return true;
  }
  void Draw(int width, int height, std::uint32_t* pixels, bool cells) override {
    if (!remaster_) {
      scaler_.Resize(width, height);
      if (cells) {
        scaler_.Scale(Screens()[static_cast<std::size_t>(next_)].data(), pixels);
      } else {
        scaler_.ScaleNearest(Screens()[static_cast<std::size_t>(next_)].data(), pixels);
      }
      return;
    }
    const auto& pictures = Remastered(width, height);
    std::copy(pictures[static_cast<std::size_t>(next_)].begin(), pictures[static_cast<std::size_t>(next_)].end(),
              pixels);
  }
  int Offered() const override { return 0; }

 private:
  static const std::vector<std::vector<std::uint32_t>>& Remastered(int width, int height) {
    static std::vector<std::vector<std::uint32_t>> pictures;
    static int madeWidth = 0;
    static int madeHeight = 0;
    if (madeWidth != width || madeHeight != height) {
      static const RemasterScene scene = [] {
        const PaletteTable values = PaletteValues();
        DacTable dac{};
        for (std::size_t i = 0; i < dac.size(); ++i)
          dac[i] = DacEntry{values[i * 3], values[i * 3 + 1], values[i * 3 + 2]};
        return RemasterScene::Build(testing::BuiltMap(), dac);
      }();
      pictures.assign(kScreens,
                      std::vector<std::uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)));
      for (int i = 0; i < kScreens; ++i) {
        RenderRemaster(scene, kFirstFrame + i * (kVgaRefreshHz / 60), RemasterViewFor(width, height, false),
                       pictures[static_cast<std::size_t>(i)].data(), static_cast<std::size_t>(width), 0, height);
      }
      madeWidth = width;
      madeHeight = height;
    }
    return pictures;
  }

  bool remaster_;
  int next_ = 0;
  ScreenScaler scaler_;
};

void TerminalPainter(benchmark::State& state, GraphicsProtocol protocol, bool remaster) {
  constexpr TerminalGeometry kGeometry{160, 50, 8, 16};
  std::unique_ptr<FramePainter> painter;
  if (protocol == GraphicsProtocol::kCells) {
    painter = std::make_unique<CellPainter>(ColourMode::kTrueColour);
  } else {
    painter = std::make_unique<PixelPainter>(protocol, false, ColourMode::kTrueColour, SixelLimits{});
  }
  painter->Reset(kGeometry);
  PreparedView view(remaster);
  std::string bytes;
  view.TakeNew();
  painter->Paint(view, bytes);  // the first frame writes everything
  double sent = 0;
  for ([[maybe_unused]] auto _ : state) {
    bytes.clear();
    view.TakeNew();
    painter->Paint(view, bytes);
    benchmark::DoNotOptimize(bytes.data());
    sent += static_cast<double>(bytes.size());
  }
  const double perFrame = sent / static_cast<double>(state.iterations());
  const double rate = remaster ? 60.0 : kVgaRefreshHz;
  state.counters["bytes_per_frame"] = perFrame;
  state.counters["link_fps_10MBps"] = std::min(rate, 10e6 / perFrame);
  state.counters["link_fps_1MBps"] = std::min(rate, 1e6 / perFrame);
}

BENCHMARK_CAPTURE(TerminalPainter, exact - cells, GraphicsProtocol::kCells, false);
BENCHMARK_CAPTURE(TerminalPainter, exact - sixel, GraphicsProtocol::kSixel, false);
BENCHMARK_CAPTURE(TerminalPainter, exact - kitty, GraphicsProtocol::kKitty, false);
BENCHMARK_CAPTURE(TerminalPainter, remaster - cells, GraphicsProtocol::kCells, true);
BENCHMARK_CAPTURE(TerminalPainter, remaster - sixel, GraphicsProtocol::kSixel, true);
BENCHMARK_CAPTURE(TerminalPainter, remaster - kitty, GraphicsProtocol::kKitty, true);

BENCHMARK_CAPTURE(TerminalPalette, 160x50 - nearest, false);
BENCHMARK_CAPTURE(TerminalPalette, 160x50 - dither, true);

BENCHMARK_CAPTURE(TerminalFrame, 80x25 - 24bit, 80, 25, ColourMode::kTrueColour);
BENCHMARK_CAPTURE(TerminalFrame, 160x50 - 24bit, 160, 50, ColourMode::kTrueColour);
BENCHMARK_CAPTURE(TerminalFrame, 80x25 - 256, 80, 25, ColourMode::kPalette256);
BENCHMARK_CAPTURE(TerminalFrame, 160x50 - 256, 160, 50, ColourMode::kPalette256);

}  // namespace
}  // namespace cloudplane::bench

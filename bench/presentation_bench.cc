// The per-frame conversions of a recording: the classic screen presented at
// a recording's size (screen/presentation.h), and the raw video's rgb24
// through a table a word at a time beside the byte loop it replaced.
#include <benchmark/benchmark.h>

#include <vector>

#include "display/palette.h"
#include "machine/virtual_pc.h"
#include "screen/dac_colours.h"
#include "screen/presentation.h"
#include "screen/screen_pixels.h"

namespace cloudplane::bench {
namespace {

// A screen with the program's palette and a band of varied pixels.
VirtualPc ScreenWithBand() {
  VirtualPc pc;
  pc.SetVideoMode(kModeGraphics);
  LoadPalette(pc);
  std::vector<std::uint8_t> band(kScreenWidth);
  for (int y = 0; y < 96; ++y) {
    for (int x = 32; x < 288; ++x)
      band[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(129 + (x * 7 + y * 13) % 126);
    pc.WriteVideo(static_cast<std::uint16_t>(y * kScreenWidth), band.data(), band.size());
  }
  return pc;
}

void PresentBench(benchmark::State& state) {
  const VirtualPc pc = ScreenWithBand();
  std::vector<std::uint32_t> screen(kScreenPixels);
  ScreenToXrgb(pc.Video(), pc.Dac(), screen.data());
  const Presentation presentation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<std::uint32_t> picture(presentation.Pixels());
  for ([[maybe_unused]] auto _ : state) {
    presentation.Present(screen.data(), picture.data());
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PresentBench)
    ->Name("Present")
    ->ArgNames({"width", "height"})
    ->Args({320, 240})
    ->Args({1440, 1080})
    ->Args({1920, 1080})
    ->Args({3840, 2880})
    ->Unit(benchmark::kMicrosecond);

// The raw recorder's conversion as it was: a byte loop through the palette.
void ScreenToRgb24Bytes(const VideoMemory& video, const DacTable& dac, std::uint8_t* out) {
  const Palette8 palette = ExpandDac(dac);
  for (int i = 0; i < kScreenPixels; ++i) {
    const Rgb8 colour = palette[video[static_cast<std::size_t>(i)]];
    *out++ = colour.red;
    *out++ = colour.green;
    *out++ = colour.blue;
  }
}

void Rgb24Bench(benchmark::State& state) {
  const VirtualPc pc = ScreenWithBand();
  std::vector<std::uint8_t> rgb(kRgb24ScreenBytes + 1);
  const bool table = state.range(0) != 0;
  for ([[maybe_unused]] auto _ : state) {
    if (table) {
      ScreenToRgb24(pc.Video(), pc.Dac(), rgb.data());
    } else {
      ScreenToRgb24Bytes(pc.Video(), pc.Dac(), rgb.data());
    }
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Rgb24Bench)->Name("Rgb24")->ArgName("word_table")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cloudplane::bench

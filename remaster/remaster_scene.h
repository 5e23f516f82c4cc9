// RemasterScene: the map's colours in linear light, laid out for the
// remastered view's renderer. Build it once from the map and the DAC as the
// program loaded it, and share it, read-only, between every picture and
// thread.
//
//   const RemasterScene scene = RemasterScene::Build(map, pc.Dac());
//
// The colour field is continuous: each cell's colour (its palette entry
// through the DAC, widened to 8 bits by DacTo8Bits and decoded from sRGB) is
// a sample at the cell's centre, and the field between
// centres is the bilinear blend of the four around it. Map cell (x, y) is
// byte y * 256 + x, its centre at (x + 0.5, y + 0.5); the field repeats every
// 256 cells both ways.
//
// The tables serve box averages of the field along map columns. For a column
// x, let v_n be the colour of cell (x, n); between centres the column is the
// line from v_n to v_{n+1}. The scene holds, channel by channel for all 256
// columns at once:
//   - knot row n (TableRow(kKnotRows + n)): v_n,
//   - prefix row n (TableRow(kPrefixRows + n)): the column's integral from
//     centre 0 to centre n, the sum of (v_j + v_{j+1}) / 2 for j < n,
//   - the totals row (TableRow(kTotalsRow)): the integral over one whole
//     period, the sum of all v_n,
//   - the mean row (TableRow(kMeanRow)): the whole plane's mean colour in
//     every column, for what lies too far off to resolve.
// Each row is kTableRowFloats floats: red for columns 0-255, then green, then
// blue.
#pragma once

#include <cstdint>
#include <vector>

#include "core/block.h"
#include "machine/virtual_pc.h"

namespace cloudplane {

inline constexpr int kMapCells = 256;
inline constexpr int kTableRowFloats = 3 * kMapCells;

// A 6-bit DAC value as 8 bits, round(v * 255 / 63): the same rule as the
// screen's (screen/dac_colours.h), which this layer sits below.
constexpr std::uint8_t DacTo8Bits(std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }

class RemasterScene {
 public:
  static constexpr int kKnotRows = 0;
  static constexpr int kPrefixRows = kMapCells;
  static constexpr int kTotalsRow = 2 * kMapCells;
  static constexpr int kMeanRow = 2 * kMapCells + 1;
  static constexpr int kTableRows = 2 * kMapCells + 2;

  static RemasterScene Build(const Block& map, const DacTable& dac);

  const float* TableRow(int index) const { return table_.data() + static_cast<std::size_t>(index) * kTableRowFloats; }

 private:
  std::vector<float> table_;
};

}  // namespace cloudplane

/*
 * Computes the expected remastered picture by brute force and also runs a given kernel on the same
 * kind of view, so that the two can be compared. ReferenceRemaster turns the DAC into linear-light
 * colours, maps each output pixel back to classic screen coordinates, averages samples of the
 * plane over it, and encodes the mean with dither. ProgramDac and FittedView prepare its inputs.
 */
#include "tests/support/remaster_reference.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "display/palette.h"
#include "remaster/dither.h"
#include "remaster/plane_geometry.h"
#include "remaster/srgb.h"
#include "screen/dac_colours.h"
#include "screen/picture_layout.h"

namespace cloudplane::testing {
namespace {

using Colour = std::array<double, 3>;

// Samples per cell along each axis of the footprint on the plane.
constexpr double kSamplesPerCell = 4.0;
constexpr int kMinSamples = 4;
constexpr int kMaxSamples = 4096;
constexpr int kEdgeSamples = 256;

// Ten cells give 40 samples. Half a cell would give 2 and is raised to 4; 2000 cells would give
// 8000 and are cut to 4096, which bounds the work near the horizon.
int SampleCount(double cells) {
  return std::clamp(static_cast<int>(std::ceil(cells * kSamplesPerCell)), kMinSamples, kMaxSamples);
}

// The bilinear field: cell (x, y)'s colour at its centre (x + 0.5, y + 0.5).
Colour Field(const Block& map, const std::array<Colour, 256>& linear, double x, double y) {
  // Colours sit at cell centres, hence the shift by half a cell. For x = 3.25, x - 0.5 is 2.75, so
  // x0 is 2 and fx is 0.75: a quarter of cell 2 and three quarters of cell 3.
  const double fx = x - 0.5 - std::floor(x - 0.5);
  const double fy = y - 0.5 - std::floor(y - 0.5);
  const auto x0 = static_cast<std::int64_t>(std::floor(x - 0.5));
  const auto y0 = static_cast<std::int64_t>(std::floor(y - 0.5));
  auto cell = [&](std::int64_t cx, std::int64_t cy) -> const Colour& {
    // The mask wraps both coordinates round the 256 x 256 map, negative ones too: -1 becomes 255.
    const auto offset = static_cast<std::uint16_t>((cy & 255) * 256 + (cx & 255));
    return linear[map[offset]];
  };
  Colour out{};
  for (int c = 0; c < 3; ++c) {
    const double top = cell(x0, y0)[c] * (1 - fx) + cell(x0 + 1, y0)[c] * fx;
    const double bottom = cell(x0, y0 + 1)[c] * (1 - fx) + cell(x0 + 1, y0 + 1)[c] * fx;
    out[c] = top * (1 - fy) + bottom * fy;
  }
  return out;
}

}  // namespace

DacTable ProgramDac() {
  const PaletteTable values = PaletteValues();
  DacTable dac{};
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = DacEntry{values[i * 3], values[i * 3 + 1], values[i * 3 + 2]};
  return dac;
}

RemasterView FittedView(int width, int height, bool widescreen) {
  const PictureRect fit = FitPicture(width, height);
  return RemasterView{width, height, widescreen, {fit.x, fit.y, fit.width, fit.height}};
}

std::vector<std::uint32_t> ReferenceRemaster(const Block& map, const DacTable& dac, double frameCounter,
                                             const RemasterView& view) {
  const Palette8 palette = ExpandDac(dac);
  std::array<Colour, 256> linear{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // Averaging has to happen in linear light, so the palette is converted once here and encoded
    // back only after the mean is taken.
    linear[i] = {SrgbToLinear(palette[i].red / 255.0), SrgbToLinear(palette[i].green / 255.0),
                 SrgbToLinear(palette[i].blue / 255.0)};
  }
  const RemasterEye eye = RemasterEyeAt(frameCounter);
  const RemasterRect& rect = view.picture;
  // Classic screen units for one output pixel, across and down.
  const double sx = kClassicWidth / rect.width;
  const double sy = kClassicHeight / rect.height;
  // In widescreen the plane runs on past the sides of the picture, so the limits are set too far
  // out to cut anything off.
  const double left = view.widescreen ? -1e9 : kBandLeft;
  const double right = view.widescreen ? 1e9 : kBandRight;
  // Starts at zero, so rows that miss the band altogether stay black.
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(view.width) * view.height, 0);
  for (int j = 0; j < view.height; ++j) {
    const double top = (j - rect.y) * sy;
    const double clippedTop = std::max(top, 0.0);
    const double clippedBottom = std::min(top + sy, kBandBottom);
    if (clippedBottom <= clippedTop) continue;
    // Enough samples down the pixel for the stretch of Y it sees, and across
    // it for the widest stretch of X one of its sample rows sees.
    const double yExtent = PlanePointAt(eye, 0, clippedBottom).y - PlanePointAt(eye, 0, clippedTop).y;
    // Pixels across an edge of the band get at least kEdgeSamples each way,
    // so that the share inside is resolved finely.
    const bool rowOnEdge = top < 0 || top + sy > kBandBottom;
    const int down = std::max(SampleCount(yExtent), rowOnEdge ? kEdgeSamples : 0);
    const int acrossInside = SampleCount(RowDistance(eye, clippedBottom) * sx / 128.0);
    for (int i = 0; i < view.width; ++i) {
      const double xLeft = (i - rect.x) * sx;
      const bool onEdge = (xLeft < left && xLeft + sx > left) || (xLeft < right && xLeft + sx > right);
      const int across = std::max(acrossInside, onEdge ? kEdgeSamples : 0);
      Colour sum{};
      for (int a = 0; a < down; ++a) {
        // Samples sit in the middle of equal slices: with down = 4 they fall at 1/8, 3/8, 5/8 and
        // 7/8 of the pixel's height.
        const double yc = top + (a + 0.5) / down * sy;
        if (yc < 0 || yc >= kBandBottom) continue;
        for (int b = 0; b < across; ++b) {
          const double xc = xLeft + (b + 0.5) / across * sx;
          if (xc < left || xc >= right) continue;
          const PlanePoint point = PlanePointAt(eye, xc, yc);
          const Colour colour = Field(map, linear, point.x, point.y);
          for (int c = 0; c < 3; ++c) sum[c] += colour[c];
        }
      }
      // Samples skipped as outside the band still count here. A pixel with half its samples
      // outside gets half the linear light, which blends the edge into black.
      const double samples = static_cast<double>(down) * across;
      const double dither = DitherOffset(i, j);
      picture[static_cast<std::size_t>(j) * view.width + i] =
          static_cast<std::uint32_t>(EncodeSrgb8(sum[0] / samples, dither)) << 16 |
          static_cast<std::uint32_t>(EncodeSrgb8(sum[1] / samples, dither)) << 8 |
          EncodeSrgb8(sum[2] / samples, dither);
    }
  }
  return picture;
}

std::vector<std::uint32_t> RenderRemasterPicture(const RemasterKernel& kernel, const RemasterScene& scene,
                                                 double frameCounter, const RemasterView& view) {
  // The fill has a nonzero top byte, so a pixel the kernel leaves unwritten can't pass for a
  // 0x00RRGGBB word.
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(view.width) * view.height, 0xDEADBEEFu);
  RenderRemasterWith(kernel, scene, frameCounter, view, picture.data(), static_cast<std::size_t>(view.width), 0,
                     view.height);
  return picture;
}

}  // namespace cloudplane::testing

#include "tests/support/remaster_reference.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "display/palette.h"
#include "remaster/dither.h"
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

int SampleCount(double cells) {
  // (An infinite footprint, next to the horizon, takes the most.)
  return static_cast<int>(std::clamp(std::ceil(cells * kSamplesPerCell), double{kMinSamples}, double{kMaxSamples}));
}

// The bilinear field: cell (x, y)'s colour at its centre (x + 0.5, y + 0.5).
Colour Field(const Block& map, const std::array<Colour, 256>& linear, double x, double y) {
  const double fx = x - 0.5 - std::floor(x - 0.5);
  const double fy = y - 0.5 - std::floor(y - 0.5);
  const auto x0 = static_cast<std::int64_t>(std::floor(x - 0.5));
  const auto y0 = static_cast<std::int64_t>(std::floor(y - 0.5));
  auto cell = [&](std::int64_t cx, std::int64_t cy) -> const Colour& {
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

// The eye: EyeY already reduced modulo 256 cells (the picture repeats so),
// in long double, so that a far-out moment keeps its fraction.
struct Eye {
  double x;
  double y;
  long double height;
};

Eye EyeOf(double frameCounter, bool endless) {
  const long double t = frameCounter;
  const auto y = static_cast<double>(std::fmod(t / 4, 256.0L));
  if (!endless) return {0.0, y, 400.0L - t / 4};
  const long double phase = std::fmod(t + 1499.0L, 6100.0L);
  return {0.0, y, 393.5L + 381.25L * std::cos(3.141592653589793238462643383279502884L * phase / 3050.0L)};
}

struct Point {
  double x;
  double y;
};

// The view's formula: c = 100.5 - yc, D = 2 EyeHeight / c,
// X = EyeX - D + (xc - 32 + 1.5) D / 128, Y = EyeY + 2 D; far out in
// long double, reduced modulo 256.
Point PointOf(const Eye& eye, double xc, double yc) {
  const long double d = 2.0L * eye.height / (100.5L - yc);
  const long double x = eye.x - d + (xc - 32.0L + 1.5L) * d / 128.0L;
  const long double y = eye.y + 2.0L * d;
  return {static_cast<double>(std::fmod(x, 256.0L)), static_cast<double>(std::fmod(y, 256.0L))};
}

// Where the picture's pixels lie in classic coordinates, and the classic
// rectangle the plane shows in.
struct Framing {
  double x0, y0;  // the picture's top left corner
  double sx, sy;  // a pixel's width and height
  double left, right, top, bottom;
};

Framing FramingOf(const RemasterView& view) {
  constexpr double kFar = 1e9;
  if (view.fill) {
    // A classic row is height / 200 of the picture, a column height / 240;
    // column 160 at the middle, row -99.5 at the top, the horizon at the
    // bottom.
    const double sx = 240.0 / view.height;
    return {160.0 - view.width / 2.0 * sx, -99.5, sx, 200.0 / view.height, -kFar, kFar, -99.5, 100.5};
  }
  const RemasterRect& rect = view.picture;
  const double sx = 320.0 / rect.width;
  const double sy = 200.0 / rect.height;
  const double left = view.widescreen ? -kFar : 32.0;
  const double right = view.widescreen ? kFar : 288.0;
  return {-rect.x * sx, -rect.y * sy, sx, sy, left, right, 0.0, 96.0};
}

// A footprint sampled on a grid of more points than this gets this many
// jittered ones (a side of the square).
constexpr int kJitteredSide = 128;
constexpr double kJitteredSamples = kJitteredSide * kJitteredSide;

// A point in [0, 1): splitmix64.
double Uniform(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1p-53;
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

RemasterView FilledView(int width, int height, bool endless) {
  RemasterView view = FittedView(width, height, false);
  view.fill = true;
  view.endless = endless;
  return view;
}

std::vector<std::uint32_t> ReferenceRemaster(const Block& map, const DacTable& dac, double frameCounter,
                                             const RemasterView& view, int firstRow, int lastRow) {
  const Palette8 palette = ExpandDac(dac);
  std::array<Colour, 256> linear{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    linear[i] = {SrgbToLinear(palette[i].red / 255.0), SrgbToLinear(palette[i].green / 255.0),
                 SrgbToLinear(palette[i].blue / 255.0)};
  }
  const Eye eye = EyeOf(frameCounter, view.endless);
  const Framing framing = FramingOf(view);
  if (lastRow < 0) lastRow = view.height;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(view.width) * view.height, 0);
  for (int j = firstRow; j < lastRow; ++j) {
    const double top = framing.y0 + j * framing.sy;
    const double clippedTop = std::max(top, framing.top);
    const double clippedBottom = std::min(top + framing.sy, framing.bottom);
    if (clippedBottom <= clippedTop) continue;
    // Enough samples down the pixel for the stretch of Y it sees, and across
    // it for the widest stretch of X one of its sample rows sees.
    const auto distance = [&eye](double yc) { return 2.0 * static_cast<double>(eye.height) / (100.5 - yc); };
    const double yExtent = 2.0 * (distance(clippedBottom) - distance(clippedTop));
    // Pixels across an edge of the band get at least kEdgeSamples each way,
    // so that the share inside is resolved finely.
    const bool rowOnEdge = top < framing.top || top + framing.sy > framing.bottom;
    int down = std::max(SampleCount(yExtent), rowOnEdge ? kEdgeSamples : 0);
    int acrossInside = SampleCount(distance(clippedBottom) * framing.sx / 128.0);
    // A footprint too large for a grid: jittered points instead.
    const bool jittered = static_cast<double>(down) * acrossInside > kJitteredSamples;
    if (jittered) {
      down = kJitteredSide;
      acrossInside = kJitteredSide;
    }
    for (int i = 0; i < view.width; ++i) {
      const double xLeft = framing.x0 + i * framing.sx;
      const bool onEdge = (xLeft < framing.left && xLeft + framing.sx > framing.left) ||
                          (xLeft < framing.right && xLeft + framing.sx > framing.right);
      const int across = std::max(acrossInside, onEdge ? kEdgeSamples : 0);
      std::uint64_t state = (static_cast<std::uint64_t>(j) << 32) ^ static_cast<std::uint64_t>(i) ^ 0x9E3779B97F4A7C15u;
      Colour sum{};
      for (int a = 0; a < down; ++a) {
        for (int b = 0; b < across; ++b) {
          const double jitterY = jittered ? Uniform(state) : 0.5;
          const double jitterX = jittered ? Uniform(state) : 0.5;
          const double yc = top + (a + jitterY) / down * framing.sy;
          if (yc < framing.top || yc >= framing.bottom) continue;
          const double xc = xLeft + (b + jitterX) / across * framing.sx;
          if (xc < framing.left || xc >= framing.right) continue;
          const Point point = PointOf(eye, xc, yc);
          const Colour colour = Field(map, linear, point.x, point.y);
          for (int c = 0; c < 3; ++c) sum[c] += colour[c];
        }
      }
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
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(view.width) * view.height, 0xDEADBEEFu);
  RenderRemasterWith(kernel, scene, frameCounter, view, picture.data(), static_cast<std::size_t>(view.width), 0,
                     view.height);
  return picture;
}

}  // namespace cloudplane::testing

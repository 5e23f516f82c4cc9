#include "tests/support/remaster_reference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

// A footprint sampled on a grid of more points than this is integrated
// exactly instead (see RowIntegrals).
constexpr double kGridSamples = 4096.0;

// The largest error the exact integration allows itself, in linear light
// (a fiftieth of an 8-bit level or less, at the plane's darkest colours).
constexpr double kExactTolerance = 2e-5;

// How far the running integral of a function linear between knots 0 ... 256
// (one apart, `knot(k)` its value at knot k) swings over them: its highest
// less its lowest, found at the knots and where the function crosses zero.
template <typename Knot>
double Swing(Knot knot) {
  double running = 0.0;
  double low = 0.0;
  double high = 0.0;
  for (std::size_t k = 0; k < 256; ++k) {
    const double a = knot(k);
    const double b = knot(k + 1);
    for (const double t : {0.0, 1.0, a != b ? a / (a - b) : 0.0}) {
      if (t < 0.0 || t > 1.0) continue;
      const double q = running + a * t + (b - a) * t * t / 2;
      low = std::min(low, q);
      high = std::max(high, q);
    }
    running += 0.5 * (a + b);
  }
  return high - low;
}

// The plane's footprints too large to sample, integrated exactly. Across a
// pixel (classic columns xl to xr) at classic row yc the field is averaged
// along the plane's row Y = EyeY + 2 D from X(xl) to X(xr), which the
// X-integral G of the bilinear field gives: (128 / D) (G(X(xr), Y) -
// G(X(xl), Y)) / (xr - xl). Down the pixel, dyc = 2 h / D^2 dD, so
//
//   pixel = 256 h / (sx sy) * integral of (G(X(xr, D), Y(D)) - G(X(xl, D), Y(D))) / D^3 dD
//
// over the pixel's distances. Along each edge's ray G is a cubic in D
// between the points where X or Y crosses a cell centre, so two
// Gauss-Legendre points a stretch integrate it exactly but for the smooth
// 1 / D^3 (stretches are kept short against D too). A pixel next to the
// horizon looks out to D = infinity: beyond the distance TailStart its
// edges' part is taken as the plane's mean times the footprint's width,
// whose error is bounded by the rows' integrals' swing around their mean,
// and kept below kExactTolerance.
class RowIntegrals {
 public:
  RowIntegrals(const Block& map, const std::array<Colour, 256>& linear)
      : rows_(RowsOf(map, linear)),
        mean_(MeanOf(rows_)),
        swing_(SwingAlong(rows_)),
        meanSwing_(SwingDown(rows_, mean_)) {}

  const Colour& Mean() const { return mean_; }

  // Where the pixel's footprint may be taken as the plane's mean: beyond
  // there, that moves the pixel by less than kExactTolerance. Its edges'
  // integrals, less the rows' means times X, differ by at most the swing,
  // and weigh 256 h / (sx sy D^3); the rows' means, less the plane's, add
  // up to at most meanSwing over any stretch of D, and weigh at most
  // 2 h / (sy D^2) (integrated by parts, 2 meanSwing / D^3).
  double TailStart(double height, double sx, double sy) const {
    return std::sqrt((128.0 * height * swing_ / (sx * sy) + 2.0 * height * meanSwing_ / sy) / kExactTolerance);
  }

  // The integral of G(X(xc, D), Y(D)) / D^3 over [near, far], X(xc, D) =
  // EyeX - D + (xc - 32 + 1.5) D / 128, Y(D) = EyeY + 2 D.
  Colour EdgeIntegral(double eyeX, double eyeY, double xc, double near, double far) const {
    const double slope = (xc - 32.0 + 1.5) / 128.0 - 1.0;  // X = EyeX + slope D
    // The next distance where Y, or X, crosses a cell centre.
    auto yCrossing = [eyeY](double n) { return (n + 0.5 - eyeY) / 2.0; };
    auto xCrossing = [eyeX, slope](double m) { return (m + 0.5 - eyeX) / slope; };
    double yIndex = std::floor(eyeY + 2.0 * near - 0.5) + 1.0;
    double xIndex = 0.0;
    const double xStep = slope > 0 ? 1.0 : -1.0;
    if (slope != 0.0) {
      const double x = eyeX + slope * near - 0.5;
      xIndex = slope > 0 ? std::floor(x) + 1.0 : std::ceil(x) - 1.0;
    }
    constexpr double kNode = 0.57735026918962576451;  // 1 / sqrt(3)
    Colour sum{};
    double d = near;
    while (d < far) {
      const double nextY = yCrossing(yIndex);
      const double nextX = slope != 0.0 ? xCrossing(xIndex) : far;
      // (And short against D, where the footprint starts near: 1 / D^3 is
      // then far from a cubic over a cell.)
      const double next = std::min({nextY, nextX, far, d * (1.0 + 1.0 / 64)});
      const double middle = 0.5 * (d + next);
      const double half = 0.5 * (next - d);
      for (const double node : {middle - half * kNode, middle + half * kNode}) {
        const Colour g = Integral(eyeX + slope * node, eyeY + 2.0 * node);
        const double weight = half / (node * node * node);
        for (int c = 0; c < 3; ++c) sum[static_cast<std::size_t>(c)] += weight * g[static_cast<std::size_t>(c)];
      }
      if (next >= nextY) yIndex += 1.0;
      if (next >= nextX) xIndex += xStep;
      d = next;
    }
    return sum;
  }

 private:
  struct Row {
    std::array<double, 257> value;   // the colour at each centre, x + 0.5
    std::array<double, 257> prefix;  // the integral from centre 0 to centre x
  };

  // G(X, Y): the field's integral along X from the centre of column 0 to X,
  // across the periods.
  Colour Integral(double x, double y) const {
    const double s = x - 0.5;
    const double q = std::floor(s);
    const double t = s - q;
    const double periods = std::floor(q / 256.0);
    const auto m = static_cast<std::size_t>(q - 256.0 * periods);
    const double r = y - 0.5;
    const double y0 = std::floor(r);
    const double fy = r - y0;
    const auto row0 = static_cast<std::size_t>(static_cast<std::int64_t>(y0) & 255);
    const std::size_t row1 = (row0 + 1) & 255;
    Colour g{};
    for (std::size_t c = 0; c < 3; ++c) {
      auto along = [&](const Row& row) {
        return periods * row.prefix[256] + row.prefix[m] + row.value[m] * t +
               (row.value[m + 1] - row.value[m]) * t * t / 2;
      };
      g[c] = (1.0 - fy) * along(rows_[row0][c]) + fy * along(rows_[row1][c]);
    }
    return g;
  }

  using Rows = std::array<std::array<Row, 3>, 256>;

  static Rows RowsOf(const Block& map, const std::array<Colour, 256>& linear) {
    Rows rows{};
    for (std::size_t y = 0; y < 256; ++y) {
      for (std::size_t c = 0; c < 3; ++c) {
        Row& row = rows[y][c];
        for (std::size_t x = 0; x <= 256; ++x)
          row.value[x] = linear[map[static_cast<std::uint16_t>(y * 256 + (x & 255))]][c];
        row.prefix[0] = 0.0;
        for (std::size_t x = 0; x < 256; ++x)
          row.prefix[x + 1] = row.prefix[x] + 0.5 * (row.value[x] + row.value[x + 1]);
      }
    }
    return rows;
  }

  // The plane's mean.
  static Colour MeanOf(const Rows& rows) {
    Colour mean{};
    for (std::size_t c = 0; c < 3; ++c) {
      double total = 0.0;
      for (const auto& channels : rows) total += channels[c].prefix[256];
      mean[c] = total / (256.0 * 256.0);
    }
    return mean;
  }

  // How far the periodic part of each row's integral swings (G(X) - X * the
  // row's mean is periodic): at most that far from the row's mean times its
  // width is a footprint's integral along the row, however wide.
  static double SwingAlong(const Rows& rows) {
    double most = 0.0;
    for (const auto& channels : rows) {
      for (const Row& row : channels) {
        const double rowMean = row.prefix[256] / 256.0;
        most = std::max(most, Swing([&row, rowMean](std::size_t x) { return row.value[x] - rowMean; }));
      }
    }
    return most;
  }

  // The same for the rows' means down the plane (linear between row
  // centres), against the plane's mean, in units of D (Y runs at 2 D).
  static double SwingDown(const Rows& rows, const Colour& mean) {
    double most = 0.0;
    for (std::size_t c = 0; c < 3; ++c) {
      const double swing =
          Swing([&rows, &mean, c](std::size_t y) { return rows[y & 255][c].prefix[256] / 256.0 - mean[c]; });
      most = std::max(most, swing / 2.0);
    }
    return most;
  }

  Rows rows_;
  Colour mean_;
  double swing_;
  double meanSwing_;
};

// The exact average of the field over the pixel's classic box [left, right) x
// [top, bottom) (inside the plane; the pixel's own width sx and height sy
// set the share): its edges' integrals to TailStart, the mean's beyond.
Colour ExactPixel(const RowIntegrals& integrals, const Eye& eye, double left, double right, double top, double bottom,
                  double sx, double sy) {
  const auto height = static_cast<double>(eye.height);
  const double near = 2.0 * height / (100.5 - top);
  const double horizonGap = 100.5 - bottom;
  const double far = horizonGap > 0.0 ? 2.0 * height / horizonGap : std::numeric_limits<double>::infinity();
  const double tail = std::max(integrals.TailStart(height, sx, sy), near);
  const double exactFar = std::min(far, tail);
  Colour pixel{};
  if (exactFar > near) {
    const Colour l = integrals.EdgeIntegral(eye.x, eye.y, left, near, exactFar);
    const Colour r = integrals.EdgeIntegral(eye.x, eye.y, right, near, exactFar);
    for (std::size_t c = 0; c < 3; ++c) pixel[c] = 256.0 * height / (sx * sy) * (r[c] - l[c]);
  }
  if (far > tail) {
    // The classic rows beyond `tail`, and the share of the pixel's width.
    const double rows = 2.0 * height / tail - std::max(horizonGap, 0.0);
    const double share = rows / sy * (right - left) / sx;
    for (std::size_t c = 0; c < 3; ++c) pixel[c] += share * integrals.Mean()[c];
  }
  return pixel;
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

namespace {

// Everything a pixel's colour needs, worked out once for the picture.
struct Model {
  Model(const Block& plane, const DacTable& dac, double frameCounter, const RemasterView& view)
      : map(plane),
        linear(LinearPalette(dac)),
        integrals(plane, linear),
        eye(EyeOf(frameCounter, view.endless)),
        framing(FramingOf(view)) {}

  static std::array<Colour, 256> LinearPalette(const DacTable& dac) {
    const Palette8 palette = ExpandDac(dac);
    std::array<Colour, 256> linear{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
      linear[i] = {SrgbToLinear(palette[i].red / 255.0), SrgbToLinear(palette[i].green / 255.0),
                   SrgbToLinear(palette[i].blue / 255.0)};
    }
    return linear;
  }

  const Block& map;
  std::array<Colour, 256> linear;
  RowIntegrals integrals;
  Eye eye;
  Framing framing;
};

// Pixel (i, j)'s mean colour in linear light (black outside the plane): on a
// grid of `samplesPerCell` samples a cell each way where that takes at most
// kGridSamples, else exactly. `forceGrid` takes the grid however large.
Colour PixelMean(const Model& model, int i, int j, double samplesPerCell, bool forceGrid) {
  const Framing& framing = model.framing;
  const double top = framing.y0 + j * framing.sy;
  const double clippedTop = std::max(top, framing.top);
  const double clippedBottom = std::min(top + framing.sy, framing.bottom);
  if (clippedBottom <= clippedTop) return {};
  const double xLeft = framing.x0 + i * framing.sx;
  const double left = std::max(xLeft, framing.left);
  const double right = std::min(xLeft + framing.sx, framing.right);
  if (right <= left) return {};
  // Enough samples down the pixel for the stretch of Y it sees, and across
  // it for the widest stretch of X one of its sample rows sees.
  const auto distance = [&model](double yc) { return 2.0 * static_cast<double>(model.eye.height) / (100.5 - yc); };
  const auto count = [samplesPerCell, forceGrid](double cells) {
    const double most = forceGrid ? 1e6 : kMaxSamples;
    return static_cast<int>(std::clamp(std::ceil(cells * samplesPerCell), double{kMinSamples}, most));
  };
  const double yExtent = 2.0 * (distance(clippedBottom) - distance(clippedTop));
  // Pixels across an edge of the band get at least kEdgeSamples each way,
  // so that the share inside is resolved finely.
  const bool rowOnEdge = top < framing.top || top + framing.sy > framing.bottom;
  const bool onEdge = (xLeft < framing.left && xLeft + framing.sx > framing.left) ||
                      (xLeft < framing.right && xLeft + framing.sx > framing.right);
  const int down = std::max(count(yExtent), rowOnEdge ? kEdgeSamples : 0);
  const int acrossInside = count(distance(clippedBottom) * framing.sx / 128.0);
  const int across = std::max(acrossInside, onEdge ? kEdgeSamples : 0);
  // A footprint too large for a grid (next to the horizon it reaches to
  // infinity) is integrated exactly, the band's edge included.
  if (!forceGrid && static_cast<double>(down) * acrossInside > kGridSamples) {
    return ExactPixel(model.integrals, model.eye, left, right, clippedTop, clippedBottom, framing.sx, framing.sy);
  }
  Colour mean{};
  for (int a = 0; a < down; ++a) {
    for (int b = 0; b < across; ++b) {
      const double yc = top + (a + 0.5) / down * framing.sy;
      if (yc < framing.top || yc >= framing.bottom) continue;
      const double xc = xLeft + (b + 0.5) / across * framing.sx;
      if (xc < framing.left || xc >= framing.right) continue;
      const Point point = PointOf(model.eye, xc, yc);
      const Colour colour = Field(model.map, model.linear, point.x, point.y);
      for (int c = 0; c < 3; ++c) mean[c] += colour[c];
    }
  }
  const double samples = static_cast<double>(down) * across;
  for (double& channel : mean) channel /= samples;
  return mean;
}

}  // namespace

std::vector<std::uint32_t> ReferenceRemaster(const Block& map, const DacTable& dac, double frameCounter,
                                             const RemasterView& view, int firstRow, int lastRow,
                                             const std::vector<int>& columns) {
  const Model model(map, dac, frameCounter, view);
  if (lastRow < 0) lastRow = view.height;
  std::vector<int> drawn = columns;
  if (drawn.empty()) {
    for (int i = 0; i < view.width; ++i) drawn.push_back(i);
  }
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(view.width) * view.height, 0);
  for (int j = firstRow; j < lastRow; ++j) {
    for (const int i : drawn) {
      const Colour mean = PixelMean(model, i, j, kSamplesPerCell, false);
      const double dither = DitherOffset(i, j);
      picture[static_cast<std::size_t>(j) * view.width + i] =
          static_cast<std::uint32_t>(EncodeSrgb8(mean[0], dither)) << 16 |
          static_cast<std::uint32_t>(EncodeSrgb8(mean[1], dither)) << 8 | EncodeSrgb8(mean[2], dither);
    }
  }
  return picture;
}

std::array<double, 3> ReferencePixelLinear(const Block& map, const DacTable& dac, double frameCounter,
                                           const RemasterView& view, int i, int j, double gridSamplesPerCell) {
  const Model model(map, dac, frameCounter, view);
  return PixelMean(model, i, j, gridSamplesPerCell > 0.0 ? gridSamplesPerCell : kSamplesPerCell,
                   gridSamplesPerCell > 0.0);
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

#include "remaster/render_remaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "remaster/dither.h"
#include "remaster/line_terms.h"
#include "remaster/plane_geometry.h"
#include "remaster/srgb.h"

namespace cloudplane {
namespace {

using Colour = std::array<double, 3>;

constexpr double kFixedCells = 16777216.0;  // 8.24 fixed point: one cell
// The most a piece of a row's footprint drifts sideways, in cells, where its
// pixels are narrower than a cell; wider pixels may drift by their width.
constexpr double kShearCells = 1.0;
constexpr int kMaxShearPieces = 32;
// A small picture's rows next to the horizon: up to this many pieces, each
// drifting by this share of a pixel's width (see CutRow).
constexpr int kMaxHorizonPieces = 256;
constexpr double kHorizonDriftShare = 0.5;
// The share of a picture row's height, next to the horizon, whose footprint
// reaches too far off to resolve: it is the plane's mean colour.
constexpr double kHorizonShare = 0.02;
// A picture of at most this many pixels is small (see PictureFrame).
constexpr int kSmallPicturePixels = 640 * 480;
// A line at most 2^kCoarsestLevel cells a column (one column: the mean).
constexpr int kCoarsestLevel = 8;

// The picture's layout, the same for every row.
struct PictureFrame {
  RemasterEye eye;  // with EyeX and EyeY in [0, 256)
  double originX;   // classic column of the picture's left edge
  double originY;   // classic row of pixel row originRow's top edge
  int originRow;
  double columnsPerPixel;  // classic columns per picture pixel
  double rowsPerPixel;     // classic rows per picture pixel
  double planeTop;         // the classic rows the plane is drawn in
  double planeBottom;
  int bandBegin;  // pixels [bandBegin, bandEnd) lie wholly in the band
  int bandEnd;
  int leftEdge;  // pixels partly in the band (-1: none)
  int rightEdge;
  double widestSlope;  // the largest |xc - kCentreColumn| / 128 of the band
  // Few pixels: those wider than a cell are averaged exactly in double (in
  // a larger picture they read a coarser line, at the kernels' speed).
  bool smallPicture;
  PixelPacking packing;  // the output's pixels: 0x00RRGGBB, a canvas's bytes, or 10 bits a channel
  std::uint32_t black;   // and its black
};

PictureFrame FramePicture(double frameCounter, const RemasterView& view) {
  PictureFrame frame{};
  frame.eye = WrappedEye(EyeAt(frameCounter, view.endless));
  frame.leftEdge = -1;
  frame.rightEdge = -1;
  frame.planeTop = 0.0;
  frame.planeBottom = kBandBottom;
  frame.smallPicture = view.width * view.height <= kSmallPicturePixels;
  frame.packing = view.deep ? PixelPacking::kXrgb10 : view.rgba ? PixelPacking::kRgba8 : PixelPacking::kXrgb8;
  frame.black = frame.packing == PixelPacking::kRgba8 ? 0xFF000000u : 0u;
  if (view.fill) {
    frame.columnsPerPixel = (kClassicWidth * 3.0 / 4.0) / view.height;
    frame.rowsPerPixel = kClassicHeight / view.height;
    frame.originX = kMiddleColumn - 0.5 * view.width * frame.columnsPerPixel;
    frame.originY = kFillTopRow;
    frame.planeTop = kFillTopRow;
    frame.planeBottom = kHorizonRow;
  } else {
    frame.columnsPerPixel = kClassicWidth / view.picture.width;
    frame.rowsPerPixel = kClassicHeight / view.picture.height;
    frame.originX = -view.picture.x * frame.columnsPerPixel;
    frame.originY = 0.0;
    frame.originRow = view.picture.y;
  }
  if (view.widescreen || view.fill) {
    frame.bandBegin = 0;
    frame.bandEnd = view.width;
    const double leftmost = frame.originX;
    const double rightmost = frame.originX + view.width * frame.columnsPerPixel;
    frame.widestSlope = std::max(kCentreColumn - leftmost, rightmost - kCentreColumn) / 128.0;
    return frame;
  }
  const RemasterRect& rect = view.picture;
  frame.widestSlope = std::max(kCentreColumn - kBandLeft, kBandRight - kCentreColumn) / 128.0;
  // The band's edges in picture pixels, times 320: exact in integers.
  const int left = rect.x * 320 + 32 * rect.width;
  const int right = rect.x * 320 + 288 * rect.width;
  frame.bandBegin = (left + 319) / 320;
  frame.bandEnd = right / 320;
  if (left % 320 != 0) frame.leftEdge = frame.bandBegin - 1;
  if (right % 320 != 0 && frame.bandEnd != frame.leftEdge) frame.rightEdge = frame.bandEnd;
  // Only what lies in the output.
  frame.bandBegin = std::clamp(frame.bandBegin, 0, view.width);
  frame.bandEnd = std::clamp(frame.bandEnd, frame.bandBegin, view.width);
  if (frame.leftEdge >= view.width) frame.leftEdge = -1;
  if (frame.rightEdge < 0 || frame.rightEdge >= view.width) frame.rightEdge = -1;
  return frame;
}

// The exact box average of the line over [start, start + width) in line
// coordinates, width > 0. `prefix` (the line's integral from column centre 0
// to each centre m, 257 values a channel) is needed only for widths above one
// cell.
Colour BoxAverage(const RemasterLine& line, const std::array<std::array<double, 257>, 3>* prefix, double start,
                  double width) {
  Colour colour{};
  const double segment = std::floor(start);
  const double t = start - segment;
  const auto q = static_cast<std::int64_t>(segment);
  const auto m = static_cast<int>(q & 255);
  if (width <= 1.0) {
    const double past = std::max(0.0, t + width - 1.0);
    for (int c = 0; c < 3; ++c) {
      colour[c] = line.value[c][m] + line.slope[c][m] * (t + 0.5 * width) + line.bend[c][m] * past * past / (2 * width);
    }
    return colour;
  }
  const double endPosition = start + width;
  const double endSegment = std::floor(endPosition);
  const double u = endPosition - endSegment;
  const auto r = static_cast<std::int64_t>(endSegment);
  const auto n = static_cast<int>(r & 255);
  for (int c = 0; c < 3; ++c) {
    const auto& sums = (*prefix)[c];
    const double whole = sums[n] - sums[m] + static_cast<double>((r >> 8) - (q >> 8)) * sums[256];
    const double endPart = line.value[c][n] * u + line.slope[c][n] * u * u / 2;
    const double startPart = line.value[c][m] * t + line.slope[c][m] * t * t / 2;
    colour[c] = (whole + endPart - startPart) / width;
  }
  return colour;
}

std::uint32_t Encode(const Colour& linear, double dither, PixelPacking packing) {
  if (packing == PixelPacking::kXrgb10) {
    return std::uint32_t{EncodeSrgb10(linear[0])} << 20 | std::uint32_t{EncodeSrgb10(linear[1])} << 10 |
           EncodeSrgb10(linear[2]);
  }
  const std::uint32_t red = EncodeSrgb8(linear[0], dither);
  const std::uint32_t green = EncodeSrgb8(linear[1], dither);
  const std::uint32_t blue = EncodeSrgb8(linear[2], dither);
  return packing == PixelPacking::kRgba8 ? 0xFF000000u | blue << 16 | green << 8 | red : red << 16 | green << 8 | blue;
}

// Where a piece's pixels fall on its line.
struct PieceScale {
  double origin;  // line coordinate of picture pixel 0's left edge
  double width;   // of a pixel, in cells

  double At(double pixel) const { return origin + pixel * width; }
};

// Black pixels (`black`: 0, or opaque black as RGBA), with stores that
// bypass the cache where the processor has them: nothing reads these rows
// back soon, and the picture is larger than the caches.
void Black(std::uint32_t* from, std::uint32_t* to, std::uint32_t black) {
#if defined(__SSE2__)
  while (from < to && (reinterpret_cast<std::uintptr_t>(from) & 15) != 0) *from++ = black;
  const __m128i blacks = _mm_set1_epi32(static_cast<int>(black));
  for (; from + 4 <= to; from += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(from), blacks);
#endif
  std::fill(from, to, black);
}

}  // namespace

// What a row needs besides the picture: kept for all the rows of a call, or
// of many calls.
struct RemasterScratch::Rows {
  LineTerms terms;
  std::vector<RemasterLine> lines;
  std::vector<ShadePiece> pieces;
  std::vector<PieceScale> scales;
  std::vector<double> cuts;                         // the pieces' classic rows
  std::vector<Colour> sums;                         // wide pixels' linear sums
  std::array<std::array<double, 257>, 3> prefix{};  // a line's integral, for wide pixels
};

RemasterScratch::RemasterScratch() : rows_(std::make_unique<Rows>()) {}
RemasterScratch::~RemasterScratch() = default;

namespace {

using RowScratch = RemasterScratch::Rows;

// X = distance * (xc - kCentreColumn) / 128 across a piece, with the piece's
// mean distance (the mean of 2 h / c over its classic rows).
PieceScale ScalePiece(const PictureFrame& frame, double top, double bottom) {
  const double distance = 2.0 * frame.eye.height * std::log1p((bottom - top) / (kHorizonRow - bottom)) / (bottom - top);
  const double columnsPerCell = distance / 128.0;
  return PieceScale{frame.eye.x + (frame.originX - kCentreColumn) * columnsPerCell - 0.5,
                    frame.columnsPerPixel * columnsPerCell};
}

void FillPrefix(const RemasterLine& line, std::array<std::array<double, 257>, 3>& prefix) {
  for (int c = 0; c < 3; ++c) {
    prefix[c][0] = 0.0;
    for (int m = 0; m < kLineCells; ++m) {
      prefix[c][m + 1] = prefix[c][m] + 0.5 * (line.value[c][m] + static_cast<double>(line.value[c][m + 1]));
    }
  }
}

// The line at 2^level cells a column, for pixels wider than a cell: column
// m' holds the mean of columns 2^level m' ... 2^level (m' + 1) - 1, and the
// 256 / 2^level columns repeat across all 256 (so positions still wrap at
// 256, now in coarse columns), slopes and bends following them.
void CoarsenLine(RemasterLine& line, int level) {
  const int size = 1 << level;
  const int columns = kLineCells / size;
  const float share = 1.0f / static_cast<float>(size);
  for (int c = 0; c < 3; ++c) {
    // One period of the coarse line, its slopes and bends (the values two
    // further on for them), then copied period after period.
    std::array<float, kLineCells + 2> value{};
    for (int m = 0; m < columns; ++m) {
      float sum = 0.0f;
      for (int i = 0; i < size; ++i) sum += line.value[c][m * size + i];
      value[m] = sum * share;
    }
    value[columns] = value[0];
    value[columns + 1] = value[1 % columns];
    std::array<float, kLineCells> slope{};
    std::array<float, kLineCells> bend{};
    for (int m = 0; m < columns; ++m) {
      slope[m] = value[m + 1] - value[m];
      bend[m] = value[m + 2] - value[m + 1] - slope[m];
    }
    for (int m = 0; m < kLineLength; m += columns) {
      const auto count = static_cast<std::size_t>(std::min(columns, kLineLength - m));
      std::copy_n(value.begin(), count, &line.value[c][m]);
      std::copy_n(slope.begin(), count, &line.slope[c][m]);
      std::copy_n(bend.begin(), count, &line.bend[c][m]);
    }
  }
}

// Cuts [top, bottom) into pieces that each drift sideways by at most
// `cellsPerDistance` D (at least kShearCells), at most `most` of them: the
// allowance doubles until they fit. Returns the allowance it took.
double CutEvenly(const PictureFrame& frame, double top, double bottom, double cellsPerDistance, int most,
                 std::vector<double>& cuts) {
  for (double allowance = 1.0;; allowance *= 2.0) {
    cuts.assign(1, top);
    double yc = top;
    while (yc < bottom && static_cast<int>(cuts.size()) <= most) {
      const double distance = RowDistance(frame.eye, yc);
      const double drift = allowance * std::max(kShearCells, cellsPerDistance * distance);
      const double farther = distance + drift / frame.widestSlope;
      yc = std::min(kHorizonRow - 2.0 * frame.eye.height / farther, bottom);
      cuts.push_back(yc);
    }
    if (yc >= bottom) {
      cuts.back() = bottom;
      return allowance;
    }
  }
}

// Where a row's footprint is cut into pieces, in classic rows from top to
// bottom: each piece drifts sideways by at most kShearCells, or (but in a
// small picture) by its pixels' width where they are wider, and there are at
// most kMaxShearPieces (the allowance grows evenly to keep to that). In a
// small picture a row next to the horizon looks out over so wide a range of
// distances that those pieces would drift by many pixels' widths: where the
// allowance had to grow, the row is cut again into up to kMaxHorizonPieces,
// each drifting by kHorizonDriftShare of a pixel's width (or more, evenly,
// where even they would not reach). Large pictures keep to fewer pieces: a
// piece costs a pass over the whole row there.
void CutRow(const PictureFrame& frame, double top, double bottom, std::vector<double>& cuts) {
  const double pixelsPerDistance = frame.columnsPerPixel / 128.0;  // a pixel's width per cell of D
  if (!frame.smallPicture) {
    CutEvenly(frame, top, bottom, pixelsPerDistance, kMaxShearPieces, cuts);
    return;
  }
  if (CutEvenly(frame, top, bottom, 0.0, kMaxShearPieces, cuts) > 1.0) {
    CutEvenly(frame, top, bottom, kHorizonDriftShare * pixelsPerDistance, kMaxHorizonPieces, cuts);
  }
}

// One picture row. Its footprint on the plane follows the rays from the eye,
// so it drifts sideways along its stretch of Y; a row whose footprint would
// drift by more than its allowance is cut into pieces that each drift less,
// every piece with its own line, weight and X scale.
void DrawRow(const RemasterKernel& kernel, const RemasterScene& scene, const PictureFrame& frame, RowScratch& scratch,
             int row, int width, std::uint32_t* out) {
  // (Counted from the 4:3 picture's top, so its rows' edges are exact.)
  const double rowTop = frame.originY + (row - frame.originRow) * frame.rowsPerPixel;
  const double top = std::max(rowTop, frame.planeTop);
  double bottom = std::min(rowTop + frame.rowsPerPixel, frame.planeBottom);
  if (bottom <= top) {
    Black(out, out + width, frame.black);
    return;
  }
  std::fill(out, out + frame.bandBegin, frame.black);
  std::fill(out + frame.bandEnd, out + width, frame.black);
  // The sliver next to the horizon is the plane's mean colour.
  const double farthest = kHorizonRow - kHorizonShare * frame.rowsPerPixel;
  double horizonWeight = 0.0;
  if (bottom > farthest) {
    horizonWeight = (bottom - std::max(top, farthest)) / frame.rowsPerPixel;
    bottom = std::max(top, farthest);
  }
  CutRow(frame, top, bottom, scratch.cuts);
  const int pieces = static_cast<int>(scratch.cuts.size()) - 1;
  if (static_cast<int>(scratch.lines.size()) < pieces) scratch.lines.resize(static_cast<std::size_t>(pieces));
  scratch.pieces.clear();
  scratch.scales.clear();

  // Each piece's line; the pixels partly in the band are summed here.
  std::array<Colour, 2> edgeSums{};
  const std::array<int, 2> edges = {frame.leftEdge, frame.rightEdge};
  const double bandLeft = (kBandLeft - frame.originX) / frame.columnsPerPixel;
  const double bandRight = (kBandRight - frame.originX) / frame.columnsPerPixel;
  bool wide = false;
  for (int piece = 0; piece < pieces; ++piece) {
    const double from = scratch.cuts[static_cast<std::size_t>(piece)];
    const double to = scratch.cuts[static_cast<std::size_t>(piece) + 1];
    RemasterLine& line = scratch.lines[static_cast<std::size_t>(piece)];
    const double weight = (to - from) / frame.rowsPerPixel;
    kernel.buildLine(scratch.terms.Plan(scene, frame.eye, from, to, weight, piece == 0 ? horizonWeight : 0.0), line);
    PieceScale scale = ScalePiece(frame, from, to);
    const bool widePiece = scale.width > 1.0;
    const bool hasEdges = edges[0] >= 0 || edges[1] >= 0;
    if (widePiece && hasEdges) FillPrefix(line, scratch.prefix);
    for (int e = 0; e < 2; ++e) {
      if (edges[e] < 0) continue;
      const double begin = std::max(scale.At(edges[e]), scale.At(bandLeft));
      const double end = std::min(scale.At(edges[e] + 1), scale.At(bandRight));
      if (end <= begin) continue;
      const Colour part = BoxAverage(line, widePiece ? &scratch.prefix : nullptr, begin, end - begin);
      for (int c = 0; c < 3; ++c) edgeSums[e][c] += part[c] * (end - begin) / scale.width;
    }
    scratch.scales.push_back(scale);
    wide = wide || widePiece;
    if (widePiece && !frame.smallPicture) {
      // Pixels wider than a cell read a line of coarser columns instead.
      int level = 1;
      while (level < kCoarsestLevel && static_cast<double>(1 << level) < scale.width) ++level;
      CoarsenLine(line, level);
      const double size = 1 << level;
      scale = PieceScale{(scale.origin - 0.5 * (size - 1.0)) / size, std::min(scale.width / size, 1.0)};
    }
    const double start = scale.At(frame.bandBegin);
    const double wrapped = start - 256.0 * std::floor(start / 256.0);
    scratch.pieces.push_back(
        ShadePiece{&line, static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(wrapped * kFixedCells))),
                   static_cast<std::uint32_t>(std::max(1LL, std::llround(scale.width * kFixedCells)))});
  }
  if (pieces == 0) {
    // Only the sliver next to the horizon: the mean colour throughout.
    Colour mean{};
    const float* means = scene.TableRow(RemasterScene::kMeanRow);
    for (int c = 0; c < 3; ++c) mean[c] = means[c * kMapCells] * horizonWeight;
    for (int pixel = frame.bandBegin; pixel < frame.bandEnd; ++pixel)
      out[pixel] = Encode(mean, DitherOffset(pixel, row), frame.packing);
    return;
  }
  for (int e = 0; e < 2; ++e) {
    if (edges[e] >= 0) out[edges[e]] = Encode(edgeSums[e], DitherOffset(edges[e], row), frame.packing);
  }
  const int count = frame.bandEnd - frame.bandBegin;
  if (!wide || !frame.smallPicture) {
    std::array<float, 2 * kDitherSize> dither{};
    for (int i = 0; i < 2 * kDitherSize; ++i) dither[i] = DitherOffset(frame.bandBegin + i, row);
    kernel.shade(scratch.pieces, count, dither.data(), frame.packing, out + frame.bandBegin);
    return;
  }
  // Pixels wider than a cell in a small picture: exact box averages in
  // double, one piece after another.
  scratch.sums.assign(static_cast<std::size_t>(count), Colour{});
  for (int piece = 0; piece < pieces; ++piece) {
    const RemasterLine& line = scratch.lines[static_cast<std::size_t>(piece)];
    const PieceScale& scale = scratch.scales[static_cast<std::size_t>(piece)];
    FillPrefix(line, scratch.prefix);
    for (int i = 0; i < count; ++i) {
      const Colour part = BoxAverage(line, &scratch.prefix, scale.At(frame.bandBegin + i), scale.width);
      for (int c = 0; c < 3; ++c) scratch.sums[static_cast<std::size_t>(i)][c] += part[c];
    }
  }
  for (int i = 0; i < count; ++i) {
    const int pixel = frame.bandBegin + i;
    out[pixel] = Encode(scratch.sums[static_cast<std::size_t>(i)], DitherOffset(pixel, row), frame.packing);
  }
}

}  // namespace

void RenderRemasterWith(const RemasterKernel& kernel, const RemasterScene& scene, double frameCounter,
                        const RemasterView& view, std::uint32_t* xrgb, std::size_t strideWords, int firstRow,
                        int rowCount) {
  RemasterScratch scratch;
  RenderRemasterWith(kernel, scene, frameCounter, view, xrgb, strideWords, firstRow, rowCount, scratch);
}

void RenderRemasterWith(const RemasterKernel& kernel, const RemasterScene& scene, double frameCounter,
                        const RemasterView& view, std::uint32_t* xrgb, std::size_t strideWords, int firstRow,
                        int rowCount, RemasterScratch& rowScratch) {
  const PictureFrame frame = FramePicture(frameCounter, view);
  RowScratch& scratch = rowScratch.rows();
  for (int row = firstRow; row < firstRow + rowCount; ++row) {
    DrawRow(kernel, scene, frame, scratch, row, view.width, xrgb + static_cast<std::size_t>(row) * strideWords);
  }
#if defined(__SSE2__)
  _mm_sfence();  // the streamed stores are complete before the caller reads the rows or hands them on
#endif
}

void RenderRemaster(const RemasterScene& scene, double frameCounter, const RemasterView& view, std::uint32_t* xrgb,
                    std::size_t strideWords, int firstRow, int rowCount) {
  RenderRemasterWith(ChosenRemasterKernel(), scene, frameCounter, view, xrgb, strideWords, firstRow, rowCount);
}

}  // namespace cloudplane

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
// The most a piece of a row's footprint drifts sideways, in cells.
constexpr double kShearCells = 1.0;
constexpr int kMaxShearPieces = 256;

// The picture's layout, the same for every row.
struct PictureFrame {
  RemasterEye eye;
  RemasterRect rect;
  double columnsPerPixel;  // classic columns per picture pixel
  double rowsPerPixel;     // classic rows per picture pixel
  int bandBegin;           // pixels [bandBegin, bandEnd) lie wholly in the band
  int bandEnd;
  int leftEdge;  // pixels partly in the band (-1: none)
  int rightEdge;
  double widestSlope;  // the largest |xc - kCentreColumn| / 128 of the band
};

PictureFrame FramePicture(double frameCounter, const RemasterView& view) {
  PictureFrame frame{};
  frame.eye = RemasterEyeAt(frameCounter);
  frame.rect = view.picture;
  frame.columnsPerPixel = kClassicWidth / frame.rect.width;
  frame.rowsPerPixel = kClassicHeight / frame.rect.height;
  frame.leftEdge = -1;
  frame.rightEdge = -1;
  if (view.widescreen) {
    frame.bandBegin = 0;
    frame.bandEnd = view.width;
    const double leftmost = -frame.rect.x * frame.columnsPerPixel;
    const double rightmost = (view.width - frame.rect.x) * frame.columnsPerPixel;
    frame.widestSlope = std::max(kCentreColumn - leftmost, rightmost - kCentreColumn) / 128.0;
    return frame;
  }
  frame.widestSlope = std::max(kCentreColumn - kBandLeft, kBandRight - kCentreColumn) / 128.0;
  // The band's edges in picture pixels, times 320: exact in integers.
  const int left = frame.rect.x * 320 + 32 * frame.rect.width;
  const int right = frame.rect.x * 320 + 288 * frame.rect.width;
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

std::uint32_t Encode(const Colour& linear, double dither) {
  return static_cast<std::uint32_t>(EncodeSrgb8(linear[0], dither)) << 16 |
         static_cast<std::uint32_t>(EncodeSrgb8(linear[1], dither)) << 8 | EncodeSrgb8(linear[2], dither);
}

// Where a piece's pixels fall on its line.
struct PieceScale {
  double origin;  // line coordinate of picture pixel 0's left edge
  double width;   // of a pixel, in cells

  double At(double pixel) const { return origin + pixel * width; }
};

// Black pixels, with stores that bypass the cache where the processor has
// them: nothing reads these rows back soon, and the picture is larger than
// the caches.
void Black(std::uint32_t* from, std::uint32_t* to) {
#if defined(__SSE2__)
  while (from < to && (reinterpret_cast<std::uintptr_t>(from) & 15) != 0) *from++ = 0;
  for (; from + 4 <= to; from += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(from), _mm_setzero_si128());
#endif
  std::fill(from, to, 0u);
}

// What a row needs besides the picture: kept for all the rows of a call.
struct RowScratch {
  LineTerms terms;
  std::vector<RemasterLine> lines;
  std::vector<ShadePiece> pieces;
  std::vector<PieceScale> scales;
  std::vector<Colour> sums;                         // wide pixels' linear sums
  std::array<std::array<double, 257>, 3> prefix{};  // a line's integral, for wide pixels
};

// X = distance * (xc - kCentreColumn) / 128 across a piece, with the piece's
// mean distance (the mean of 2 h / c over its classic rows).
PieceScale ScalePiece(const PictureFrame& frame, double top, double bottom) {
  const double distance = 2.0 * frame.eye.height * std::log1p((bottom - top) / (kHorizonRow - bottom)) / (bottom - top);
  const double columnsPerCell = distance / 128.0;
  const double originColumn = -frame.rect.x * frame.columnsPerPixel;
  return PieceScale{frame.eye.x + (originColumn - kCentreColumn) * columnsPerCell - 0.5,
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

// One picture row. Its footprint on the plane follows the rays from the eye,
// so it drifts sideways along its stretch of Y; a row whose footprint would
// drift by more than kShearCells is cut into pieces that each drift less,
// every piece with its own line, weight and X scale.
void DrawRow(const RemasterKernel& kernel, const RemasterScene& scene, const PictureFrame& frame, RowScratch& scratch,
             int row, int width, std::uint32_t* out) {
  const double rowTop = (row - frame.rect.y) * frame.rowsPerPixel;
  const double top = std::max(rowTop, 0.0);
  const double bottom = std::min(rowTop + frame.rowsPerPixel, kBandBottom);
  if (bottom <= top) {
    Black(out, out + width);
    return;
  }
  std::fill(out, out + frame.bandBegin, 0u);
  std::fill(out + frame.bandEnd, out + width, 0u);
  const double coverage = (bottom - top) / frame.rowsPerPixel;
  const double stretch = PlanePointAt(frame.eye, 0, bottom).y - PlanePointAt(frame.eye, 0, top).y;
  const int pieces =
      std::clamp(static_cast<int>(std::ceil(frame.widestSlope * stretch / 2 / kShearCells)), 1, kMaxShearPieces);
  if (static_cast<int>(scratch.lines.size()) < pieces) scratch.lines.resize(static_cast<std::size_t>(pieces));
  scratch.pieces.clear();
  scratch.scales.clear();

  // Each piece's line; the pixels partly in the band are summed here.
  std::array<Colour, 2> edgeSums{};
  const std::array<int, 2> edges = {frame.leftEdge, frame.rightEdge};
  const double bandLeft = frame.rect.x + kBandLeft / frame.columnsPerPixel;
  const double bandRight = frame.rect.x + kBandRight / frame.columnsPerPixel;
  bool wide = false;
  for (int piece = 0; piece < pieces; ++piece) {
    const double from = top + (bottom - top) * piece / pieces;
    const double to = top + (bottom - top) * (piece + 1) / pieces;
    RemasterLine& line = scratch.lines[static_cast<std::size_t>(piece)];
    kernel.buildLine(scratch.terms.Plan(scene, frame.eye, from, to, coverage / pieces), line);
    const PieceScale scale = ScalePiece(frame, from, to);
    scratch.scales.push_back(scale);
    const bool widePiece = scale.width > 1.0;
    wide = wide || widePiece;
    if (widePiece) FillPrefix(line, scratch.prefix);
    for (int e = 0; e < 2; ++e) {
      if (edges[e] < 0) continue;
      const double begin = std::max(scale.At(edges[e]), scale.At(bandLeft));
      const double end = std::min(scale.At(edges[e] + 1), scale.At(bandRight));
      if (end <= begin) continue;
      const Colour part = BoxAverage(line, widePiece ? &scratch.prefix : nullptr, begin, end - begin);
      for (int c = 0; c < 3; ++c) edgeSums[e][c] += part[c] * (end - begin) / scale.width;
    }
    const double start = scale.At(frame.bandBegin);
    const double wrapped = start - 256.0 * std::floor(start / 256.0);
    scratch.pieces.push_back(
        ShadePiece{&line, static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(wrapped * kFixedCells))),
                   static_cast<std::uint32_t>(std::max(1LL, std::llround(scale.width * kFixedCells)))});
  }
  for (int e = 0; e < 2; ++e) {
    if (edges[e] >= 0) out[edges[e]] = Encode(edgeSums[e], DitherOffset(edges[e], row));
  }
  const int count = frame.bandEnd - frame.bandBegin;
  if (!wide) {
    std::array<float, 2 * kDitherSize> dither{};
    for (int i = 0; i < 2 * kDitherSize; ++i) dither[i] = DitherOffset(frame.bandBegin + i, row);
    kernel.shade(scratch.pieces, count, dither.data(), out + frame.bandBegin);
    return;
  }
  // Pixels wider than a cell (small pictures only): exact box averages in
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
    out[pixel] = Encode(scratch.sums[static_cast<std::size_t>(i)], DitherOffset(pixel, row));
  }
}

}  // namespace

void RenderRemasterWith(const RemasterKernel& kernel, const RemasterScene& scene, double frameCounter,
                        const RemasterView& view, std::uint32_t* xrgb, std::size_t strideWords, int firstRow,
                        int rowCount) {
  const PictureFrame frame = FramePicture(frameCounter, view);
  RowScratch scratch;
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

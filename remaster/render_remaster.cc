#include "remaster/render_remaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "host/picture_layout.h"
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
  PictureRect rect;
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
  frame.rect = FitPicture(view.width, view.height);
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
  frame.bandEnd = std::max(frame.bandEnd, frame.bandBegin);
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

std::uint32_t Encode(const Colour& linear, double scale) {
  return static_cast<std::uint32_t>(EncodeSrgb8(linear[0] * scale)) << 16 |
         static_cast<std::uint32_t>(EncodeSrgb8(linear[1] * scale)) << 8 | EncodeSrgb8(linear[2] * scale);
}

// What a row needs besides the picture: kept for all the rows of a call.
struct RowScratch {
  LineTerms terms;
  RemasterLine line;
  std::array<std::array<double, 257>, 3> prefix;  // the line's integral, for wide pixels
  std::vector<float> sums;                        // three planes of `plane` floats
  std::size_t plane = 0;

  LinearRow Sums(int offset) {
    float* base = sums.data() + offset;
    return LinearRow{{base, base + plane, base + 2 * plane}};
  }
};

// One piece of a band row: classic rows [top, bottom), weighted by `weight`,
// written to `out` or, with `accumulate`, added to the scratch sums.
void DrawPiece(const RemasterKernel& kernel, const RemasterScene& scene, const PictureFrame& frame, RowScratch& scratch,
               double top, double bottom, double weight, bool accumulate, std::uint32_t* out) {
  RemasterLine& line = scratch.line;
  kernel.buildLine(scratch.terms.Plan(scene, frame.eye, top, bottom, weight), line);

  // X = distance * (xc - kCentreColumn) / 128 across the piece, with the
  // piece's mean distance (the mean of 2 h / c over its classic rows).
  const double distance = 2.0 * frame.eye.height * std::log1p((bottom - top) / (kHorizonRow - bottom)) / (bottom - top);
  auto along = [&](double pixel) {
    const double xc = (pixel - frame.rect.x) * frame.columnsPerPixel;
    return frame.eye.x + distance * (xc - kCentreColumn) / 128.0 - 0.5;
  };
  const double pixelWidth = distance * frame.columnsPerPixel / 128.0;
  auto put = [&](int pixel, const Colour& colour, double share) {
    if (!accumulate) {
      out[pixel] = Encode(colour, share);
      return;
    }
    const LinearRow sums = scratch.Sums(pixel);
    for (int c = 0; c < 3; ++c) *sums.channel[c] += static_cast<float>(colour[c] * share);
  };

  const int count = frame.bandEnd - frame.bandBegin;
  const std::array<std::array<double, 257>, 3>* prefix = nullptr;
  if (pixelWidth <= 1.0) {
    const double start = along(frame.bandBegin);
    const double wrapped = start - 256.0 * std::floor(start / 256.0);
    const ShadeSpan span{static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(wrapped * kFixedCells))),
                         static_cast<std::uint32_t>(std::max(1LL, std::llround(pixelWidth * kFixedCells))), count};
    if (accumulate) {
      kernel.accumulate(line, span, scratch.Sums(frame.bandBegin));
    } else {
      kernel.shade(line, span, out + frame.bandBegin);
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      auto& sums = scratch.prefix[c];
      sums[0] = 0.0;
      for (int m = 0; m < kLineCells; ++m) {
        sums[m + 1] = sums[m] + 0.5 * (line.value[c][m] + static_cast<double>(line.value[c][m + 1]));
      }
    }
    prefix = &scratch.prefix;
    for (int i = frame.bandBegin; i < frame.bandEnd; ++i) put(i, BoxAverage(line, prefix, along(i), pixelWidth), 1.0);
  }
  // Pixels partly in the band: the part inside, scaled by its share.
  for (const int edge : {frame.leftEdge, frame.rightEdge}) {
    if (edge < 0) continue;
    const double begin = std::max(along(edge), along(frame.rect.x + kBandLeft / frame.columnsPerPixel));
    const double end = std::min(along(edge + 1), along(frame.rect.x + kBandRight / frame.columnsPerPixel));
    if (end > begin) {
      put(edge, BoxAverage(line, prefix, begin, end - begin), (end - begin) / pixelWidth);
    } else if (!accumulate) {
      out[edge] = 0;
    }
  }
}

// One picture row. A band row whose footprint would drift sideways by more
// than kShearCells along its stretch of Y (the footprint of a pixel follows
// the ray from the eye, not a map column) is cut into pieces that each drift
// less, every piece with its own line and X scale.
void DrawRow(const RemasterKernel& kernel, const RemasterScene& scene, const PictureFrame& frame, RowScratch& scratch,
             int row, int width, std::uint32_t* out) {
  const double rowTop = (row - frame.rect.y) * frame.rowsPerPixel;
  const double top = std::max(rowTop, 0.0);
  const double bottom = std::min(rowTop + frame.rowsPerPixel, kBandBottom);
  if (bottom <= top) {
    std::fill(out, out + width, 0u);
    return;
  }
  std::fill(out, out + frame.bandBegin, 0u);
  std::fill(out + frame.bandEnd, out + width, 0u);
  const double coverage = (bottom - top) / frame.rowsPerPixel;
  const double stretch = PlanePointAt(frame.eye, 0, bottom).y - PlanePointAt(frame.eye, 0, top).y;
  const int pieces =
      std::clamp(static_cast<int>(std::ceil(frame.widestSlope * stretch / 2 / kShearCells)), 1, kMaxShearPieces);
  if (pieces == 1) {
    DrawPiece(kernel, scene, frame, scratch, top, bottom, coverage, false, out);
    return;
  }
  const int first = frame.leftEdge >= 0 ? frame.leftEdge : frame.bandBegin;
  const int end = frame.rightEdge >= 0 ? frame.rightEdge + 1 : frame.bandEnd;
  if (scratch.sums.empty()) {
    scratch.plane = static_cast<std::size_t>(width) + 16;
    scratch.sums.resize(3 * scratch.plane);
  }
  const LinearRow sums = scratch.Sums(first);
  for (float* channel : sums.channel) std::fill(channel, channel + (end - first), 0.0f);
  for (int piece = 0; piece < pieces; ++piece) {
    const double from = top + (bottom - top) * piece / pieces;
    const double to = top + (bottom - top) * (piece + 1) / pieces;
    DrawPiece(kernel, scene, frame, scratch, from, to, coverage / pieces, true, out);
  }
  kernel.encode(sums, end - first, out + first);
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
}

void RenderRemaster(const RemasterScene& scene, double frameCounter, const RemasterView& view, std::uint32_t* xrgb,
                    std::size_t strideWords, int firstRow, int rowCount) {
  RenderRemasterWith(ChosenRemasterKernel(), scene, frameCounter, view, xrgb, strideWords, firstRow, rowCount);
}

}  // namespace cloudplane

#include "remaster/line_terms.h"

#include <algorithm>
#include <cmath>

namespace cloudplane {
namespace {

// Spans of up to this many whole cells are summed cell by cell.
constexpr std::int64_t kDirectSpan = 2;
// A piece is at most this share of its far end's distance to the horizon
// tall, so the screen's weight along it (proportional to c^2) varies by at
// most 2.5 %.
constexpr double kPieceShare = 0.0125;

int KnotRow(std::int64_t segment) { return RemasterScene::kKnotRows + static_cast<int>(segment & 255); }

}  // namespace

void LineTerms::Add(int tableRow, double weight) {
  if (!listed_[tableRow]) {
    listed_[tableRow] = true;
    used_[usedCount_++] = static_cast<std::uint16_t>(tableRow);
  }
  weights_[tableRow] += weight;
}

// weight * (v_q (t - t^2 / 2) + v_{q+1} t^2 / 2): the integral from centre q
// to `position` = q + t.
void LineTerms::AddEdge(double position, double weight) {
  const double segment = std::floor(position);
  const double t = position - segment;
  const auto q = static_cast<std::int64_t>(segment);
  Add(KnotRow(q), weight * (t - 0.5 * t * t));
  Add(KnotRow(q + 1), weight * 0.5 * t * t);
}

// weight * the integral from centre `from` to centre `to`.
void LineTerms::AddSpan(std::int64_t from, std::int64_t to, double weight) {
  if (to - from <= kDirectSpan) {
    for (std::int64_t q = from; q < to; ++q) {
      Add(KnotRow(q), 0.5 * weight);
      Add(KnotRow(q + 1), 0.5 * weight);
    }
    return;
  }
  Add(RemasterScene::kPrefixRows + static_cast<int>(to & 255), weight);
  Add(RemasterScene::kPrefixRows + static_cast<int>(from & 255), -weight);
  const std::int64_t periods = (to >> 8) - (from >> 8);
  if (periods != 0) Add(RemasterScene::kTotalsRow, weight * static_cast<double>(periods));
}

std::span<const LineTerm> LineTerms::Plan(const RemasterScene& scene, const RemasterEye& eye, double top, double bottom,
                                          double coverage, double meanWeight) {
  // The pieces' distances to the horizon shrink in a constant ratio, each
  // piece at most kPieceShare of its far end's distance tall (as evenly cut,
  // a row reaching close to the horizon would need ever more pieces).
  const double farEnd = kHorizonRow - bottom;
  const double ratio = (kHorizonRow - top) / farEnd;
  const int pieces =
      std::clamp(static_cast<int>(std::ceil(std::log(ratio) / std::log1p(kPieceShare))), 1, kMaxRowPieces);
  // The line's coordinate along Y: s = Y - 0.5, so knot n is at s = n.
  auto along = [&eye](double yc) { return PlanePointAt(eye, kCentreColumn, yc).y - 0.5; };
  if (meanWeight != 0.0) Add(RemasterScene::kMeanRow, meanWeight);
  double from = top;
  double start = along(top);
  for (int piece = 0; piece < pieces; ++piece) {
    const double to = piece + 1 == pieces ? bottom : kHorizonRow - farEnd * std::pow(ratio, 1.0 - (piece + 1.0) / pieces);
    const double end = along(to);
    const double weight = coverage * (to - from) / (bottom - top) / (end - start);
    const double first = std::floor(start);
    const double last = std::floor(end);
    AddSpan(static_cast<std::int64_t>(first), static_cast<std::int64_t>(last), weight);
    AddEdge(end, weight);
    AddEdge(start, -weight);
    from = to;
    start = end;
  }
  int count = 0;
  for (int i = 0; i < usedCount_; ++i) {
    const int row = used_[i];
    if (weights_[row] != 0.0) terms_[count++] = LineTerm{scene.TableRow(row), static_cast<float>(weights_[row])};
    weights_[row] = 0.0;
    listed_[row] = false;
  }
  usedCount_ = 0;
  return {terms_.data(), static_cast<std::size_t>(count)};
}

}  // namespace cloudplane

// LineTerms: a picture row's vertical footprint on the plane as the weighted
// sum of scene table rows that gives its colour line.
//
// A picture row covers classic rows [top, bottom) of the band, which look at
// the plane between Y(top) and Y(bottom) (plane_geometry.h). The row's colour
// line is, for every map column, the column's colour averaged over that
// stretch with the weight the screen gives it: the stretch is cut into pieces
// short enough that the screen's weight is even across each (each piece's
// distance to the horizon within 1.25 % of its far end's), and each piece is an exact box average
// of the column's piecewise linear colour,
//   (G(b) - G(a)) / (b - a),  G(s) = P(floor s) + v_q (t - t^2 / 2) + v_{q+1} t^2 / 2,
// with G the column's integral (prefix rows for the whole cells, knot rows
// for the parts of cells at the ends). Short spans sum the cells directly
// instead of taking a difference of prefixes, so a footprint of a hundredth
// of a cell keeps full precision. Weights of the same table row are merged.
//
//   LineTerms terms;
//   const auto list = terms.Plan(scene, eye, top, bottom, coverage);
//   kernel.buildLine(list, line);
//
// `coverage` scales the whole line (the share of the picture row inside the
// band); `meanWeight` adds the plane's mean colour with that weight (for
// what lies beyond `bottom`, too far off to resolve). Plan's result stays
// valid until the next Plan.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "remaster/kernels.h"
#include "remaster/plane_geometry.h"
#include "remaster/remaster_scene.h"

namespace cloudplane {

// The most pieces one picture row is cut into (reached only by rows many
// classic rows tall, in small pictures).
inline constexpr int kMaxRowPieces = 512;

class LineTerms {
 public:
  std::span<const LineTerm> Plan(const RemasterScene& scene, const RemasterEye& eye, double top, double bottom,
                                 double coverage, double meanWeight = 0.0);

 private:
  void Add(int tableRow, double weight);
  void AddEdge(double position, double weight);
  void AddSpan(std::int64_t from, std::int64_t to, double weight);

  std::array<double, RemasterScene::kTableRows> weights_{};
  std::array<bool, RemasterScene::kTableRows> listed_{};
  std::array<std::uint16_t, RemasterScene::kTableRows> used_{};
  int usedCount_ = 0;
  std::array<LineTerm, RemasterScene::kTableRows> terms_{};
};

}  // namespace cloudplane

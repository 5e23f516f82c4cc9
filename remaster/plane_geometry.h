// Where a point of the classic 320x200 screen looks on the plane, at any
// continuous frame counter T.
//
// Classic screen coordinates (xc, yc) run over 0-320 and 0-200, pixel centres
// at integer + 0.5. The band of the plane is xc in [32, 288), yc in [0, 96);
// the formula itself holds for any xc, which is how the widescreen band is
// drawn. In map cells, with c = 100.5 - yc and D = 2 * EyeHeight / c:
//
//   X = EyeX - D + (xc - 32 + 1.5) * D / 128,   Y = EyeY + 2 * D,
//
// with EyeX = 0, EyeY = T / 4 and EyeHeight = 400 - T / 4. At an integer T and
// the centre of the exact renderer's pixel p of row k this is that pixel's
// sample point (without its alternating half cell). The map repeats in both
// directions, so X and Y are taken modulo 256 where they are used. T must stay
// below 1600, where the eye would reach the plane.
#pragma once

namespace cloudplane {

inline constexpr double kBandLeft = 32.0;
inline constexpr double kBandRight = 288.0;
inline constexpr double kBandBottom = 96.0;
inline constexpr double kClassicWidth = 320.0;
inline constexpr double kClassicHeight = 200.0;
// c = kHorizonRow - yc: the classic row of the horizon, below the band.
inline constexpr double kHorizonRow = 100.5;
// X = D * (xc - kCentreColumn) / 128: the column that looks straight ahead.
inline constexpr double kCentreColumn = 158.5;

struct RemasterEye {
  double x;
  double y;
  double height;
};

constexpr RemasterEye RemasterEyeAt(double counter) { return {0.0, counter / 4.0, 400.0 - counter / 4.0}; }

// D of classic row yc: how far ahead, in cells, the row looks.
constexpr double RowDistance(const RemasterEye& eye, double yc) { return 2.0 * eye.height / (kHorizonRow - yc); }

struct PlanePoint {
  double x;
  double y;
};

constexpr PlanePoint PlanePointAt(const RemasterEye& eye, double xc, double yc) {
  const double d = RowDistance(eye, yc);
  return {eye.x + d * (xc - kCentreColumn) / 128.0, eye.y + 2.0 * d};
}

}  // namespace cloudplane

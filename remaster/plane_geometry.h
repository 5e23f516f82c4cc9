// Where a point of the classic 320x200 screen looks on the plane, at any
// continuous frame counter T, on the flight's clock or the endless one.
//
// Classic screen coordinates (xc, yc) run over 0-320 and 0-200, pixel centres
// at integer + 0.5. The band of the plane is xc in [32, 288), yc in [0, 96);
// the formula itself holds for any xc, which is how the widescreen band is
// drawn, and for any yc above the horizon (yc < 100.5), which is how the
// filled picture continues the plane above the band and down to the horizon.
// In map cells, with c = 100.5 - yc and D = 2 * EyeHeight / c:
//
//   X = EyeX - D + (xc - 32 + 1.5) * D / 128,   Y = EyeY + 2 * D.
//
// The flight's eye: EyeX = 0, EyeY = T / 4 and EyeHeight = 400 - T / 4. At an
// integer T and the centre of the exact renderer's pixel p of row k this is
// that pixel's sample point (without its alternating half cell). On the
// flight's clock T stays below 1600, where the eye would reach the plane.
//
// The endless eye flies on at the same speed, EyeY = T / 4, and its height
// swings smoothly between the flight's first and lowest heights, 774.75 at
// T = -1499 and 12.25 at T = 1551, every 6,100 frames:
//   EyeHeight = 393.5 + 381.25 * cos(pi * (T + 1499) / 3050).
// The map repeats every 256 cells both ways, so X and Y are taken modulo 256
// where they are used; the renderer wraps EyeY first (WrappedEye), exactly in
// double, so far-out moments (T up to 1e9 and more) keep every bit of the
// positions it works with.
#pragma once

#include <cmath>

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
// The filled picture's top edge: as far above the band's first row as the
// horizon lies below the band's middle row, 200 classic rows in all.
inline constexpr double kFillTopRow = kHorizonRow - kClassicHeight;
// The band's middle column, the middle of every framing.
inline constexpr double kMiddleColumn = 160.0;

// The endless clock's height swing: its mean, its amplitude and its period
// in frames (two flights' worth of frame steps, down and up again).
inline constexpr double kEndlessMeanHeight = 393.5;
inline constexpr double kEndlessHeightSwing = 381.25;
inline constexpr double kEndlessPeriod = 6100.0;
inline constexpr double kEndlessFirstCounter = -1499.0;

struct RemasterEye {
  double x;
  double y;
  double height;
};

constexpr RemasterEye RemasterEyeAt(double counter) { return {0.0, counter / 4.0, 400.0 - counter / 4.0}; }

// The phase is reduced to one period first (exactly: fmod is), so the
// cosine's argument stays small at any T.
inline RemasterEye EndlessEyeAt(double counter) {
  const double phase = std::fmod(counter - kEndlessFirstCounter, kEndlessPeriod);
  return {0.0, counter / 4.0,
          kEndlessMeanHeight + kEndlessHeightSwing * std::cos(3.14159265358979323846 * phase / (kEndlessPeriod / 2))};
}

inline RemasterEye EyeAt(double counter, bool endless) {
  return endless ? EndlessEyeAt(counter) : RemasterEyeAt(counter);
}

// The same eye with EyeX and EyeY reduced to [0, 256): y - 256 floor(y / 256)
// is exact in double, so nothing is lost however far the eye has flown.
inline RemasterEye WrappedEye(RemasterEye eye) {
  eye.x -= 256.0 * std::floor(eye.x / 256.0);
  eye.y -= 256.0 * std::floor(eye.y / 256.0);
  return eye;
}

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

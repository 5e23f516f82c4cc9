#include "screen/picture_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/services.h"

namespace cloudplane {

PictureRect FitPicture(int drawableWidth, int drawableHeight) {
  int width = drawableWidth;
  int height = drawableHeight;
  if (drawableWidth * 3 > drawableHeight * 4) {
    // Doubled terms let the 3 round to nearest: 1920x1080 gives (8640 + 3) / 6 = 1440, leaving 240
    // each side.
    width = (drawableHeight * 8 + 3) / 6;  // height * 4 / 3, rounded
  } else {
    height = (drawableWidth * 6 + 4) / 8;  // width * 3 / 4, rounded
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  return PictureRect{(drawableWidth - width) / 2, (drawableHeight - height) / 2, width, height};
}

IntegerFit IntegerPicture(int drawableWidth, int drawableHeight) {
  const int maxAcross = std::max(1, drawableWidth / kScreenWidth);
  const int maxDown = std::max(1, drawableHeight / kScreenHeight);
  // A pixel's shape against the CRT's 5:6, as a ratio's distance from 1.
  const auto error = [](int across, int down) { return std::abs(std::log(across * 6.0 / (down * 5.0))); };
  const double tolerance = std::log(1.1);
  int bestAcross = 0;
  int bestDown = 0;
  bool bestNear = false;
  for (int down = 1; down <= maxDown; ++down) {
    for (int across = 1; across <= maxAcross; ++across) {
      const bool near = error(across, down) <= tolerance;
      bool better = false;
      if (bestAcross == 0 || near != bestNear) {
        better = bestAcross == 0 || near;
      } else if (near) {
        // Near pairs: the tallest, then the truest.
        better = down > bestDown || (down == bestDown && error(across, down) < error(bestAcross, bestDown));
      } else {
        // None near yet: the truest, then the larger.
        const double e = error(across, down);
        const double b = error(bestAcross, bestDown);
        better = e < b - 1e-12 || (e <= b + 1e-12 && across * down > bestAcross * bestDown);
      }
      if (better) {
        bestAcross = across;
        bestDown = down;
        bestNear = near;
      }
    }
  }
  const int width = bestAcross * kScreenWidth;
  const int height = bestDown * kScreenHeight;
  return {{(drawableWidth - width) / 2, (drawableHeight - height) / 2, width, height}, bestAcross, bestDown};
}

int IntermediateScale(int pictureWidth, int pictureHeight, int maxTextureWidth, int maxTextureHeight) {
  // Rounds up to cover the rectangle: 1440x1080 needs 5 across and 6 down, so 6.
  const int across = (pictureWidth + kScreenWidth - 1) / kScreenWidth;
  const int down = (pictureHeight + kScreenHeight - 1) / kScreenHeight;
  int scale = std::max(across, down);
  // A limit of 0 means none; a real one wins over covering the rectangle.
  if (maxTextureWidth > 0) scale = std::min(scale, maxTextureWidth / kScreenWidth);
  if (maxTextureHeight > 0) scale = std::min(scale, maxTextureHeight / kScreenHeight);
  return std::max(scale, 1);
}

WindowPlace PlaceWindow(int requestedScale, const PictureRect& usable, const FrameExtents& frame) {
  constexpr int kWindowWidth = kScreenWidth;  // 320x240: the screen at 4:3
  constexpr int kWindowHeight = kScreenWidth * 3 / 4;
  const int frameWidth = frame.left + frame.right;
  const int frameHeight = frame.top + frame.bottom;
  const int fitting = std::min((usable.width - frameWidth) / kWindowWidth, (usable.height - frameHeight) / kWindowHeight);
  const int scale = std::max(1, std::min(requestedScale, fitting));
  const int width = scale * kWindowWidth;
  const int height = scale * kWindowHeight;
  // The window with its frame centred; a window too large for the area
  // keeps its title bar at the area's top left.
  const int frameLeft = usable.x + std::max(0, (usable.width - width - frameWidth) / 2);
  const int frameTop = usable.y + std::max(0, (usable.height - height - frameHeight) / 2);
  return WindowPlace{scale,
                     {frameLeft + frame.left, frameTop + frame.top, width, height},
                     {frameLeft, frameTop, width + frameWidth, height + frameHeight}};
}

std::vector<PictureRect> MonitorPictures(const PictureRect& window, std::span<const PictureRect> monitors) {
  std::vector<PictureRect> pictures;
  for (const PictureRect& monitor : monitors) {
    const int left = std::max(window.x, monitor.x);
    const int top = std::max(window.y, monitor.y);
    const int right = std::min(window.x + window.width, monitor.x + monitor.width);
    const int bottom = std::min(window.y + window.height, monitor.y + monitor.height);
    if (right <= left || bottom <= top) continue;
    const PictureRect part{left - window.x, top - window.y, right - left, bottom - top};
    if (std::find(pictures.begin(), pictures.end(), part) == pictures.end()) pictures.push_back(part);
  }
  const PictureRect whole{0, 0, window.width, window.height};
  if (pictures.size() == 1 && pictures[0] == whole) pictures.clear();
  return pictures;
}

MonitorCover CoverMonitors(std::span<const PictureRect> monitors) {
  if (monitors.empty()) return {{0, 0, 0, 0}, {}};
  int left = monitors[0].x;
  int top = monitors[0].y;
  int right = left + monitors[0].width;
  int bottom = top + monitors[0].height;
  for (const PictureRect& monitor : monitors) {
    left = std::min(left, monitor.x);
    top = std::min(top, monitor.y);
    right = std::max(right, monitor.x + monitor.width);
    bottom = std::max(bottom, monitor.y + monitor.height);
  }
  const PictureRect window{left, top, right - left, bottom - top};
  return {window, MonitorPictures(window, monitors)};
}

}  // namespace cloudplane

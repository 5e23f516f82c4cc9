#include "screen/picture_layout.h"

#include <algorithm>

#include "display/services.h"

namespace cloudplane {

PictureRect FitPicture(int drawableWidth, int drawableHeight) {
  int width = drawableWidth;
  int height = drawableHeight;
  if (drawableWidth * 3 > drawableHeight * 4) {
    width = (drawableHeight * 8 + 3) / 6;  // height * 4 / 3, rounded
  } else {
    height = (drawableWidth * 6 + 4) / 8;  // width * 3 / 4, rounded
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  return PictureRect{(drawableWidth - width) / 2, (drawableHeight - height) / 2, width, height};
}

int IntermediateScale(int pictureWidth, int pictureHeight, int maxTextureWidth, int maxTextureHeight) {
  const int across = (pictureWidth + kScreenWidth - 1) / kScreenWidth;
  const int down = (pictureHeight + kScreenHeight - 1) / kScreenHeight;
  int scale = std::max(across, down);
  if (maxTextureWidth > 0) scale = std::min(scale, maxTextureWidth / kScreenWidth);
  if (maxTextureHeight > 0) scale = std::min(scale, maxTextureHeight / kScreenHeight);
  return std::max(scale, 1);
}

WindowPlace PlaceWindow(int requestedScale, const PictureRect& usable) {
  constexpr int kWindowWidth = kScreenWidth;  // 320x240: the screen at 4:3
  constexpr int kWindowHeight = kScreenWidth * 3 / 4;
  const int roomWidth = usable.width - 2 * kBorderRoom;
  const int roomHeight = usable.height - kTitleBarRoom - kBorderRoom;
  const int fitting = std::min(roomWidth / kWindowWidth, roomHeight / kWindowHeight);
  const int scale = std::max(1, std::min(requestedScale, fitting));
  const int width = scale * kWindowWidth;
  const int height = scale * kWindowHeight;
  // The window with its frame centred; a window too large for the area
  // keeps its title bar at the area's top left.
  const int frameLeft = std::max(0, (usable.width - width - 2 * kBorderRoom) / 2);
  const int frameTop = std::max(0, (usable.height - height - kTitleBarRoom - kBorderRoom) / 2);
  return WindowPlace{scale, {usable.x + frameLeft + kBorderRoom, usable.y + frameTop + kTitleBarRoom, width, height}};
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

}  // namespace cloudplane

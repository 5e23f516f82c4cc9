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

}  // namespace cloudplane

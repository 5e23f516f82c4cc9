// Where the 320x200 screen goes in a window, as on a 4:3 CRT.
//
// FitPicture gives the largest 4:3 rectangle that fits a drawable of the given
// size in pixels, centred (the rest is black letterbox). IntermediateScale is
// the whole-number factor for the nearest-neighbour copy of the screen that is
// then filtered linearly to that rectangle: the smallest one that is at least
// as large as the rectangle on both axes, within the renderer's texture limit.
#pragma once

namespace cloudplane {

struct PictureRect {
  int x;
  int y;
  int width;
  int height;
  bool operator==(const PictureRect&) const = default;
};

PictureRect FitPicture(int drawableWidth, int drawableHeight);

int IntermediateScale(int pictureWidth, int pictureHeight, int maxTextureWidth, int maxTextureHeight);

}  // namespace cloudplane

// Where the 320x200 screen goes in a window, as on a 4:3 CRT.
//
// FitPicture gives the largest 4:3 rectangle that fits a drawable of the given
// size in pixels, centred (the rest is black letterbox). IntermediateScale is
// the whole-number factor for the nearest-neighbour copy of the screen that is
// then filtered linearly to that rectangle: the smallest one that is at least
// as large as the rectangle on both axes, within the renderer's texture limit.
// IntegerPicture is the picture for integer scaling: each screen pixel sx
// wide and sy tall, whole numbers, the largest picture whose pixels are
// within a tenth of the CRT's 5:6 (4:3 over 320x200; 5x6 at 1600x1200, 10x12
// at 3200x2400), else the pair nearest to 5:6 (ties: the larger), centred.
// PlaceWindow gives the size and place of a window of scale x 320 by
// scale x 240 in a display's usable area (the screen less its panels): the
// largest scale up to the one asked for with which the window in its frame
// (a window manager's title bar and borders: the frame extents it tells,
// else room kept for them) fits, never below 1, the frame centred, or, when
// even the smallest is too large, at the area's top left, so that the title
// bar stays inside the area.
// MonitorPictures splits a window that spans several monitors (a
// screensaver's, the root window) into one picture per monitor: the part of
// the window each monitor shows, in the window's own pixels, each drawn as a
// whole picture of its own; none when the monitors don't split it (none
// known, or the window within one), and the same part once when monitors
// mirror each other. CoverMonitors gives the window that covers every
// monitor (the rectangle around them all: the desktop's virtual screen) and
// the picture each shows in it; a window of zero size when there are none.
#pragma once

#include <span>
#include <vector>

namespace cloudplane {

struct PictureRect {
  int x;
  int y;
  int width;
  int height;
  bool operator==(const PictureRect&) const = default;
};

PictureRect FitPicture(int drawableWidth, int drawableHeight);

// How the exact view's 320x200 screen is scaled to a picture: kSmooth to the
// largest 4:3 rectangle (FitPicture), kInteger by whole numbers only
// (IntegerPicture).
enum class Scaling : unsigned char { kSmooth, kInteger };

struct IntegerFit {
  PictureRect rect;
  int across;  // each screen pixel's width in output pixels
  int down;    // and its height
  bool operator==(const IntegerFit&) const = default;
};

IntegerFit IntegerPicture(int drawableWidth, int drawableHeight);

int IntermediateScale(int pictureWidth, int pictureHeight, int maxTextureWidth, int maxTextureHeight);

// Room kept for a title bar above the window and borders around it.
inline constexpr int kTitleBarRoom = 40;
inline constexpr int kBorderRoom = 8;

// What a window manager's frame adds on each side of a window.
struct FrameExtents {
  int left;
  int right;
  int top;
  int bottom;
  bool operator==(const FrameExtents&) const = default;
};
inline constexpr FrameExtents kFrameRoom{kBorderRoom, kBorderRoom, kTitleBarRoom, kBorderRoom};

struct WindowPlace {
  int scale;
  PictureRect rect;   // the window's inside, in the display's coordinates
  PictureRect frame;  // the window in its frame
  bool operator==(const WindowPlace&) const = default;
};

WindowPlace PlaceWindow(int requestedScale, const PictureRect& usable, const FrameExtents& frame = kFrameRoom);

// `window` and `monitors` in the screen's coordinates.
std::vector<PictureRect> MonitorPictures(const PictureRect& window, std::span<const PictureRect> monitors);

struct MonitorCover {
  PictureRect window;                 // in the screen's coordinates
  std::vector<PictureRect> pictures;  // in the window's (MonitorPictures)
};
MonitorCover CoverMonitors(std::span<const PictureRect> monitors);

}  // namespace cloudplane

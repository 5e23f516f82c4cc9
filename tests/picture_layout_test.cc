// Where the picture sits in a window and how far it is scaled before the
// linear pass.
#include "screen/picture_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/services.h"

namespace cloudplane {
namespace {

TEST(PictureLayoutTest, LargestCentred4By3Rectangle) {
  struct Case {
    int width;
    int height;
    PictureRect picture;
  };
  const Case kCases[] = {
      {960, 720, {0, 0, 960, 720}},        // the default window, filled
      {320, 240, {0, 0, 320, 240}},        // --scale 1
      {1920, 1440, {0, 0, 1920, 1440}},    // the default window at HiDPI scale 2
      {1200, 720, {120, 0, 960, 720}},     // wider: bars left and right
      {960, 900, {0, 90, 960, 720}},       // taller: bars above and below
      {1920, 1080, {240, 0, 1440, 1080}},  // a 16:9 fullscreen
      {1921, 1080, {240, 0, 1440, 1080}},  // odd leftovers go right
      {641, 481, {0, 0, 641, 481}},        // 480.75 rounds up
      {1000, 1, {499, 0, 1, 1}},           // never empty
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FitPicture(c.width, c.height), c.picture) << c.width << "x" << c.height;
  }
}

TEST(PictureLayoutTest, IntermediateScaleCoversThePictureWithinTheTextureLimit) {
  struct Case {
    int width;
    int height;
    int maxTexture;
    int scale;
  };
  const Case kCases[] = {
      {960, 720, 16384, 4},                            // 1280x800 filtered down to 960x720
      {320, 240, 16384, 2},                            // rows need 1.2
      {640, 480, 16384, 3},                            // 2.4 rows
      {1440, 1080, 16384, 6},                          // 5.4 rows
      {2880, 2160, 16384, 11}, {2880, 2160, 2048, 6},  // capped: 1920x1200 fits 2048
      {100, 75, 16384, 1},     {960, 720, 0, 4},       // no limit known
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IntermediateScale(c.width, c.height, c.maxTexture, c.maxTexture), c.scale)
        << c.width << "x" << c.height << " max " << c.maxTexture;
  }
}

// The window in its frame, centred in the usable area: with the room kept
// for a frame when the window manager tells none, else with its extents.
TEST(PictureLayoutTest, WindowFitsTheUsableAreaCentredInItsFrame) {
  constexpr FrameExtents kOpenbox{1, 1, 22, 5};  // what openbox's default theme tells
  constexpr FrameExtents kNone{0, 0, 0, 0};      // no window manager
  struct Case {
    const char* name;
    int requested;
    PictureRect usable;
    FrameExtents frame;
    int scale;
    PictureRect rect;
  };
  const Case kCases[] = {
      {"default on 1280x1024", 3, {0, 0, 1280, 1024}, kFrameRoom, 3, {160, 168, 960, 720}},
      {"4 on 1280x1024", 4, {0, 0, 1280, 1024}, kFrameRoom, 3, {160, 168, 960, 720}},  // 1280 and borders: too wide
      {"default on 800x600", 3, {0, 0, 800, 600}, kFrameRoom, 2, {80, 76, 640, 480}},
      {"1 on 800x600", 1, {0, 0, 800, 600}, kFrameRoom, 1, {240, 196, 320, 240}},
      {"a panel on top", 3, {0, 32, 1366, 736}, kFrameRoom, 2, {363, 176, 640, 480}},
      {"16 on 2560x1440", 16, {0, 0, 2560, 1440}, kFrameRoom, 5, {480, 136, 1600, 1200}},
      {"a second display", 3, {1920, 0, 1920, 1080}, kFrameRoom, 3, {2400, 196, 960, 720}},
      {"too small for 1", 3, {0, 0, 300, 200}, kFrameRoom, 1, {8, 40, 320, 240}},
      {"openbox on 1366x768", 3, {0, 0, 1366, 768}, kOpenbox, 3, {203, 32, 960, 720}},
      {"openbox, a taller title", 3, {0, 0, 1366, 768}, {4, 4, 46, 4}, 2, {363, 165, 640, 480}},
      {"no window manager", 3, {0, 0, 1366, 768}, kNone, 3, {203, 24, 960, 720}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const WindowPlace place = PlaceWindow(c.requested, c.usable, c.frame);
    EXPECT_EQ(place.scale, c.scale);
    EXPECT_EQ(place.rect, c.rect) << place.rect.x << "," << place.rect.y << " " << place.rect.width << "x"
                                  << place.rect.height;
    EXPECT_EQ(place.frame, (PictureRect{place.rect.x - c.frame.left, place.rect.y - c.frame.top,
                                        place.rect.width + c.frame.left + c.frame.right,
                                        place.rect.height + c.frame.top + c.frame.bottom}));
    // The whole frame is inside the area whenever the window fits.
    if (place.frame.width <= c.usable.width && place.frame.height <= c.usable.height) {
      EXPECT_GE(place.frame.x, c.usable.x);
      EXPECT_GE(place.frame.y, c.usable.y);
      EXPECT_LE(place.frame.x + place.frame.width, c.usable.x + c.usable.width);
      EXPECT_LE(place.frame.y + place.frame.height, c.usable.y + c.usable.height);
    }
  }
}

// Whole-number factors: the CRT's 5:6 pixel exactly where it fits, else the
// nearest pair of the largest picture, centred.
TEST(PictureLayoutTest, IntegerPictureKeeps4By3ByWholeNumbers) {
  struct Case {
    int width;
    int height;
    int across;
    int down;
  };
  const Case kCases[] = {
      {1600, 1200, 5, 6},   // 4:3 exactly
      {3200, 2400, 10, 12}, // and twice that
      {1280, 1000, 4, 5},   // the nearest pair below
      {1920, 1080, 4, 5},   // 5x5 would be square pixels
      {2560, 1440, 6, 7},   // larger than 5x6, and nearer than 7x7
      {640, 480, 2, 2},     // nothing near: the truest, then the larger
      {320, 200, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const IntegerFit fit = IntegerPicture(c.width, c.height);
    EXPECT_EQ(fit.across, c.across);
    EXPECT_EQ(fit.down, c.down);
    const int w = c.across * kScreenWidth;
    const int h = c.down * kScreenHeight;
    EXPECT_EQ(fit.rect, (PictureRect{(c.width - w) / 2, (c.height - h) / 2, w, h}));
  }
}

TEST(PictureLayoutTest, OnePicturePerMonitorThatAWindowSpans) {
  using Rects = std::vector<PictureRect>;
  struct Case {
    const char* name;
    PictureRect window;
    Rects monitors;
    Rects expected;
  };
  const Case kCases[] = {
      {"no monitors known", {0, 0, 1920, 1080}, {}, {}},
      {"within one monitor", {100, 100, 640, 480}, {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}, {}},
      {"the root window over two of different sizes",
       {0, 0, 3200, 1080},
       {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
       {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}},
      {"a window across the seam, in its own pixels",
       {1600, 200, 800, 600},
       {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
       {{0, 0, 320, 600}, {320, 0, 480, 600}}},
      {"mirrored monitors: one picture", {0, 0, 1920, 1080}, {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, {}},
      {"partly off every monitor: the part shown",
       {-100, 0, 800, 600},
       {{0, 0, 1920, 1080}},
       {{100, 0, 700, 600}}},
      {"stacked monitors", {0, 0, 1280, 1744}, {{0, 0, 1280, 720}, {0, 720, 1280, 1024}},
       {{0, 0, 1280, 720}, {0, 720, 1280, 1024}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MonitorPictures(c.window, c.monitors), c.expected);
  }
}

// The window over every monitor, from the monitors' rectangles as Windows
// gives them (the primary at 0,0, the others anywhere around it, negative
// too), and the picture each monitor shows in that window's own pixels.
TEST(PictureLayoutTest, AWindowOverEveryMonitorWithAPictureOnEach) {
  using Rects = std::vector<PictureRect>;
  struct Case {
    const char* name;
    Rects monitors;
    PictureRect window;
    Rects pictures;
  };
  const Case kCases[] = {
      {"none", {}, {0, 0, 0, 0}, {}},
      {"one: the whole window", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}, {}},
      {"the second on the left of the primary",
       {{0, 0, 1920, 1080}, {-1280, 56, 1280, 1024}},
       {-1280, 0, 3200, 1080},
       {{1280, 0, 1920, 1080}, {0, 56, 1280, 1024}}},
      {"three in a row, the middle one taller",
       {{0, 0, 2560, 1440}, {-1920, 180, 1920, 1080}, {2560, 180, 1920, 1080}},
       {-1920, 0, 6400, 1440},
       {{1920, 0, 2560, 1440}, {0, 180, 1920, 1080}, {4480, 180, 1920, 1080}}},
      {"one above the primary",
       {{0, 0, 1920, 1080}, {320, -1024, 1280, 1024}},
       {0, -1024, 1920, 2104},
       {{0, 1024, 1920, 1080}, {320, 0, 1280, 1024}}},
      {"mirrored: one picture", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, {0, 0, 1920, 1080}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const MonitorCover cover = CoverMonitors(c.monitors);
    EXPECT_EQ(cover.window, c.window);
    EXPECT_EQ(cover.pictures, c.pictures);
  }
}

}  // namespace
}  // namespace cloudplane

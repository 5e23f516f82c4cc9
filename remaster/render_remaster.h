// RenderRemaster: the remastered view of the flight at a continuous frame
// counter, at any picture size.
//
// The picture is the classic 320x200 screen shown at 4:3 in the rectangle
// `view.picture` of the width x height output (the host fits it with
// FitPicture, screen/picture_layout.h, as it does for the exact view; black
// bars on the other sides), with the band of the plane at classic columns
// 32-288 and rows 0-96 and everything else black. With `widescreen` the band
// runs across the whole width at the 4:3 picture's scale instead
// (plane_geometry.h has the mapping). With `fill` the plane fills the whole
// output: a classic row is height / 200 of the output's height and a classic
// column height / 240, the band's middle column (160) at the output's middle,
// the top edge classic row -99.5 and the bottom edge the horizon, row 100.5
// (`picture` plays no part then). Rows near the horizon look ever farther
// off; the last sliver of the last row, a fiftieth of its height, whose
// footprint reaches to infinity, is the plane's mean colour. With `endless`
// the eye is the endless clock's (plane_geometry.h), else the flight's. Each pixel is the average of the colour field (remaster_scene.h)
// over the pixel's footprint on the plane, in linear light: exact along the
// footprint's map columns, and along its rays from the eye to within a cell
// (far rows are cut into pieces for that). The result is written as 8-bit
// sRGB with an ordered dither (dither.h) in 0x00RRGGBB words; the picture
// differs from a finely supersampled one by at most a level or two, but for
// a filled picture's last few rows, whose footprints reach so far that their
// pieces drift by many pixels: single pixels there may be several levels off,
// their rows' mean within one. A `deep` view is written in 10 bits instead.
//
//   const RemasterScene scene = RemasterScene::Build(map, pc.Dac());
//   const PictureRect fit = FitPicture(1920, 1080);  // {240, 0, 1440, 1080}
//   const RemasterView view{1920, 1080, true, {fit.x, fit.y, fit.width, fit.height}};
//   RenderRemaster(scene, 250.25, view, pixels.data(), 1920, 0, 1080);
//
// `xrgb` is the picture's top-left pixel, rows `strideWords` apart; only rows
// firstRow to firstRow + rowCount - 1 are written, each completely (all
// `width` words), so disjoint row ranges can be rendered on different threads
// into the same picture (remaster_workers.h does that). Rows do not depend on
// each other. On the flight's clock frameCounter must be below 1600 (see
// plane_geometry.h); on the endless one any counter from -1499 on. Where
// the processor has them, whole rows of black and rows that start on a
// 32-byte boundary are written with stores that bypass the caches (the
// picture is larger than they are); the call ends with the fence that makes
// them visible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "remaster/kernels.h"
#include "remaster/remaster_scene.h"

namespace cloudplane {

// A rectangle of the output, in pixels.
struct RemasterRect {
  int x;
  int y;
  int width;
  int height;
};

// The output's size in pixels, whether the band runs across its whole width,
// and where in it the 4:3 picture of the classic screen lies (width and
// height at least 1; it may reach past the output's edges).
struct RemasterView {
  int width = 0;
  int height = 0;
  bool widescreen = false;
  RemasterRect picture{};
  bool fill = false;
  bool endless = false;
  // The pixels as a canvas takes them, the bytes R, G, B, 255 (black is
  // 0xFF000000), instead of 0x00RRGGBB.
  bool rgba = false;
  // 10 bits a channel instead, 0b00 then R, G and B (PixelPacking::kXrgb10,
  // kernels.h), rounded to the nearest with no dither: for a 10-bit video,
  // whose finer steps keep the gradients without one.
  bool deep = false;
};

void RenderRemaster(const RemasterScene& scene, double frameCounter, const RemasterView& view, std::uint32_t* xrgb,
                    std::size_t strideWords, int firstRow, int rowCount);

// What the rows of a call work in (their lines, pieces and plans, tens of
// kilobytes), kept from one call to the next by a caller that draws many
// (a worker thread), so that no call allocates once the first has; one
// thread at a time.
class RemasterScratch {
 public:
  RemasterScratch();
  ~RemasterScratch();
  RemasterScratch(const RemasterScratch&) = delete;
  RemasterScratch& operator=(const RemasterScratch&) = delete;

  struct Rows;
  Rows& rows() { return *rows_; }

 private:
  std::unique_ptr<Rows> rows_;
};

// The same with a given kernel (the tests and benchmarks try each), and with
// a scratch of the caller's.
void RenderRemasterWith(const RemasterKernel& kernel, const RemasterScene& scene, double frameCounter,
                        const RemasterView& view, std::uint32_t* xrgb, std::size_t strideWords, int firstRow,
                        int rowCount);
void RenderRemasterWith(const RemasterKernel& kernel, const RemasterScene& scene, double frameCounter,
                        const RemasterView& view, std::uint32_t* xrgb, std::size_t strideWords, int firstRow,
                        int rowCount, RemasterScratch& scratch);

}  // namespace cloudplane

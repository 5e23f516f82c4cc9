// The remastered view computed the slow, obvious way, for the tests: every
// pixel supersampled on a grid over its own footprint on the screen, each
// sample's plane point from the view's formula, the bilinear colour field
// evaluated there in linear light, averaged, encoded to sRGB with the
// view's ordered dither. No row structure, no tables, nothing shared with the
// renderer but the 4:3 fitting rule, the sRGB formulas and the dither matrix:
// the filled framing's scale, the endless eye and the wrapping of far-out
// positions are worked out here on their own (in long double where the
// moment is far out). A footprint too large to sample on a grid (next to
// the horizon it reaches to infinity) is integrated exactly instead, along
// the rays of the pixel's two edges, to within a fiftieth of a level.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/block.h"
#include "machine/virtual_pc.h"
#include "remaster/render_remaster.h"

namespace cloudplane::testing {

// The DAC as the program's LoadPalette leaves it.
DacTable ProgramDac();

// A view of width x height with the 4:3 picture where the hosts put it
// (FitPicture).
RemasterView FittedView(int width, int height, bool widescreen);

// The same view with the plane filling it (--fill), on the flight's clock or
// the endless one.
RemasterView FilledView(int width, int height, bool endless = false);

// width x height words, 0x00RRGGBB. The colours come from the DAC through
// the screen's ExpandDac.
// Only rows firstRow ... lastRow - 1 are drawn, and of them only `columns`
// when some are given (the others stay 0); by default all of them.
std::vector<std::uint32_t> ReferenceRemaster(const Block& map, const DacTable& dac, double frameCounter,
                                             const RemasterView& view, int firstRow = 0, int lastRow = -1,
                                             const std::vector<int>& columns = {});

// Pixel (i, j)'s colour in linear light before it is encoded, as
// ReferenceRemaster works it out; or, with gridSamplesPerCell > 0, on a grid
// of that many samples a cell each way however large the footprint (to check
// the exact integration against where a grid is still affordable).
std::array<double, 3> ReferencePixelLinear(const Block& map, const DacTable& dac, double frameCounter,
                                           const RemasterView& view, int i, int j, double gridSamplesPerCell = 0.0);

// The picture from the renderer, width x height words.
std::vector<std::uint32_t> RenderRemasterPicture(const RemasterKernel& kernel, const RemasterScene& scene,
                                                 double frameCounter, const RemasterView& view);

}  // namespace cloudplane::testing

// Four and eight interleaved scalar streams with byte stores: more
// independent additions and reads in flight than the two-stream form.
#include "render/kernels.h"
#include "render/plane.h"
#include "render/rows.h"

namespace cloudplane {
namespace {

template <int N>
void RenderPlaneStreams(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  for (int row = 0; row < kRenderedRows; ++row) {
    RenderRowStreams<N>(map, frame.data() + row * kFrameWidth, SetUpRow(row, eyeX, eyeY, eyeHeight));
  }
}

}  // namespace

void RenderPlaneStreams4(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderPlaneStreams<4>(map, frame, eyeX, eyeY, eyeHeight);
}

void RenderPlaneStreams8(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderPlaneStreams<8>(map, frame, eyeX, eyeY, eyeHeight);
}

}  // namespace cloudplane

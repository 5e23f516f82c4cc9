// Four and eight interleaved scalar streams with byte stores: more
// independent additions and reads in flight than the two-stream form.
#include "render/kernels.h"
#include "render/plane.h"
#include "render/rows.h"

namespace cloudplane {

void RenderPlaneStreams4(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderRows<RenderRowStreams<4>>(map, frame, eyeX, eyeY, eyeHeight);
}

void RenderPlaneStreams8(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderRows<RenderRowStreams<8>>(map, frame, eyeX, eyeY, eyeHeight);
}

}  // namespace cloudplane

/*
 * Draws a frame through a kernel pointer that a function-local static looks up just once.
 */
#include "render/plane.h"

#include "render/kernels.h"

namespace cloudplane {

void RenderPlane(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  static const PlaneKernel kernel = ChosenKernel().render;
  kernel(map, frame, eyeX, eyeY, eyeHeight);
}

}  // namespace cloudplane

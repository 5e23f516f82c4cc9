/*
 * Copies the picture row by row, because frame rows are 256 bytes apart and screen rows 320.
 */
#include "display/present.h"

namespace cloudplane {

void PresentFrame(const Block& frame, std::uint16_t rows, Services& services) {
  for (unsigned k = 0; k < rows; ++k) {
    services.WriteVideo(static_cast<std::uint16_t>(kPictureLeft + k * kScreenWidth), frame.data() + k * 256, 256);
  }
}

}  // namespace cloudplane

#include "display/present.h"

namespace cloudplane {

void PresentFrame(const Block& frame, std::uint16_t rows, Services& services) {
  services.WriteVideoRows(kPictureLeft, frame.data(), rows, 256, 256, kScreenWidth);
}

}  // namespace cloudplane

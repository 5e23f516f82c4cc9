#include "host/capture/pictures/picture_writer.h"

#include "host/platform/atomic_file.h"

namespace cloudplane {

std::string FinishPictures(PictureWriter& writer, const std::string& path, bool completed, int framesShown,
                           std::int64_t endTick) {
  // A run that did not complete has its own reason, or none.
  writer.Finish(completed && framesShown > 0, endTick);
  if (!completed) return {};
  if (framesShown == 0) return CannotWrite(path, "no frame was drawn");
  return writer.Error();
}

}  // namespace cloudplane

#include "host/window/remaster_painter.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "host/capture/png_image.h"
#include "host/platform/atomic_file.h"
#include "host/platform/cores.h"
#include "host/platform/errors.h"
#include "host/process/thread_group.h"
#include "screen/remaster_view.h"

namespace cloudplane {

bool RemasterPainter::Start(std::string& error) {
  auto workers = std::make_unique<RemasterWorkers>();
  if (!workers->Start(UsableCores(), std::make_unique<ThreadGroup>(), error)) return false;
  workers_ = std::move(workers);
  return true;
}

RemasterWorkers& RemasterPainter::Workers() {
  if (!workers_) {
    std::string error;
    if (!Start(error)) {
      // The view still shows, drawn on this thread alone.
      PrintError(error + "; the remastered view is drawn on one thread");
      workers_ = std::make_unique<RemasterWorkers>();
    }
  }
  return *workers_;
}

bool RemasterPainter::Paint(Window& window, double shownAt, bool paused) {
  int width = 0;
  int height = 0;
  window.DrawableSize(width, height);
  if (width <= 0 || height <= 0) return false;
  std::size_t stride = 0;
  std::uint32_t* pixels = window.LockPicture(width, height, stride);
  if (pixels == nullptr) return false;
  RemasterWorkers& workers = Workers();
  if (!paused) {
    counter_ = clock_.CounterAt(shownAt);
    if (!style_.endless) counter_ = std::min(counter_, kRemasterLastCounter);
  }
  const auto start = std::chrono::steady_clock::now();
  workers.Render(*scene_, counter_, RemasterViewFor(width, height, style_), pixels, stride);
  times_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  window.ShowPicture();
  return true;
}

void RemasterPainter::NextFraming() {
  if (style_.fill) {
    style_.fill = false;
  } else if (style_.widescreen) {
    style_.widescreen = false;
    style_.fill = true;
  } else {
    style_.widescreen = true;
  }
}

bool RemasterPainter::WriteScreenshot(Window& window, const std::string& path, std::string& error) {
  int width = 0;
  int height = 0;
  window.DrawableSize(width, height);
  if (!scene_ || width <= 0 || height <= 0) {
    error = CannotWrite(path, "no remastered picture is shown yet");
    return false;
  }
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  Workers().Render(*scene_, counter_, RemasterViewFor(width, height, style_), picture.data(),
                   static_cast<std::size_t>(width));
  AtomicFile file;
  return file.Open(path, error) &&
         WriteRgbPng(file, width, height, picture.data(), static_cast<std::size_t>(width), error);
}

}  // namespace cloudplane

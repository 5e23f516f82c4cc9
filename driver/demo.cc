#include "driver/demo.h"

#include <string>

#include "display/palette.h"
#include "display/present.h"
#include "map/build.h"
#include "map/noise.h"
#include "render/plane.h"

namespace cloudplane {
namespace {

// The fixed code locations reported for the two block requests.
constexpr std::string_view kFrameBufferSite = "0000:0057";
constexpr std::string_view kMapBufferSite = "0000:0071";

int RuntimeError(Services& services, std::string_view site) {
  std::string report = "Runtime error 203 at ";
  report += site;
  report += ".\r\n";
  services.WriteStandardOutput(report);
  return kRuntimeErrorExit;
}

}  // namespace

int RunDemo(Services& services) {
  NoiseSeed = kMapSeed;
  Block* frameBuffer = services.ObtainBlock();
  if (frameBuffer == nullptr) return RuntimeError(services, kFrameBufferSite);
  Block* mapBuffer = services.ObtainBlock();
  if (mapBuffer == nullptr) return RuntimeError(services, kMapBufferSite);

  services.WriteConsole("Generating map...\r\n");
  BuildMap(*mapBuffer);
  services.SetVideoMode(kModeGraphics);
  LoadPalette(services);

  std::int32_t frameCounter = kFirstFrame - 1;
  for (;;) {
    ++frameCounter;
    const EyeValues eye = EyeFor(frameCounter);
    RenderPlane(*mapBuffer, *frameBuffer, eye.x, eye.y, eye.height);
    PresentFrame(*frameBuffer, kPresentedRows, services);
    if (frameCounter > kLastFrame - 1) break;
    if (services.KeyWaiting()) break;
  }

  services.SetVideoMode(kModeText);
  return 0;
}

}  // namespace cloudplane

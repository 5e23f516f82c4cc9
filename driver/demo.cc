#include "driver/demo.h"

#include <array>
#include <string_view>

#include "display/palette.h"
#include "display/present.h"
#include "driver/noise_seed.h"
#include "map/build.h"
#include "render/plane.h"

namespace cloudplane {
namespace {

constexpr std::string_view kReportStart = "Runtime error 203 at ";
constexpr std::string_view kReportEnd = ".\r\n";
constexpr std::size_t kSiteLength = 9;  // SSSS:OOOO
constexpr std::size_t kReportLength = kReportStart.size() + kSiteLength + kReportEnd.size();

// The whole run-time error report for a code location, composed at compile
// time so that the failure path allocates nothing.
constexpr std::array<char, kReportLength> ReportAt(std::string_view site) {
  // 21 + 9 + 3 = 33 characters with no terminating zero, so RuntimeError passes the size
  // explicitly. A longer site would index past the array and fail to compile.
  std::array<char, kReportLength> report{};
  std::size_t at = 0;
  for (const std::string_view part : {kReportStart, site, kReportEnd}) {
    for (const char c : part) report[at++] = c;
  }
  return report;
}

// The fixed code locations reported for the two block requests.
constexpr auto kFrameBufferReport = ReportAt("0000:0057");
constexpr auto kMapBufferReport = ReportAt("0000:0071");

int RuntimeError(Services& services, const std::array<char, kReportLength>& report) {
  services.WriteStandardOutput(std::string_view(report.data(), report.size()));
  return kRuntimeErrorExit;
}

}  // namespace

std::uint32_t NoiseSeed = 0;

int RunDemo(Services& services, std::uint32_t mapSeed) {
  Block* frameBuffer = services.ObtainBlock();
  if (frameBuffer == nullptr) return RuntimeError(services, kFrameBufferReport);
  Block* mapBuffer = services.ObtainBlock();
  if (mapBuffer == nullptr) return RuntimeError(services, kMapBufferReport);

  services.WriteConsole("Generating map...\r\n");
  BuildMapFromSeed(*mapBuffer, mapSeed, NoiseSeed);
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

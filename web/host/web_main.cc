// The browser build's entry points. The page calls cloudplane_run() through
// ccall with {async: true}: it runs the program once on a new VirtualPc with
// the web host attached, suspending at each refresh point while the browser
// goes on, and resolves to the program's exit code. cloudplane_screen_crc()
// is the CRC-32 of the screen shown last (of this run or, once it ended, of
// the last one); the page calls it only when its screenCrc is read, which it
// may do while a run is suspended.
#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "driver/demo.h"
#include "machine/virtual_pc.h"
#include "web/host/screen_crc.h"
#include "web/host/web_feed.h"

namespace {

// The screen the page shows, kept past the end of a run.
cloudplane::VideoMemory& ShownScreen() {
  static cloudplane::VideoMemory screen{};
  return screen;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int cloudplane_run() {
  const auto pc = std::make_unique<cloudplane::VirtualPc>();
  cloudplane::WebFeed feed(*pc, ShownScreen());
  pc->AddObserver(&feed);
  const int exitCode = cloudplane::RunDemo(*pc);
  feed.ShowTextScreen();
  return exitCode;
}

extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t cloudplane_screen_crc() { return cloudplane::ScreenCrc(ShownScreen()); }

// The browser build's entry points. The page calls cloudplane_run(fps)
// through ccall with {async: true}: it runs the program on a new VirtualPc
// with the web host attached at `fps` emulated refreshes a second,
// suspending at each refresh point while the browser goes on, and resolves
// to the program's exit code. While the page's Loop box is ticked, a run
// that reached its last frame with no key waiting flies again from the first
// on the same PC, its memory given back first. cloudplane_screen_crc()
// is the CRC-32 of the screen shown last (of this run or, once it ended, of
// the last one); the page calls it only when its screenCrc is read, which it
// may do while a run is suspended.
#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "driver/demo.h"
#include "machine/virtual_pc.h"
#include "web/host/page.h"
#include "web/host/screen_crc.h"
#include "web/host/web_feed.h"

namespace {

// The screen the page shows, kept past the end of a run.
cloudplane::VideoMemory& ShownScreen() {
  static cloudplane::VideoMemory screen{};
  return screen;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int cloudplane_run(double fps) {
  const auto pc = std::make_unique<cloudplane::VirtualPc>();
  cloudplane::WebFeed feed(*pc, ShownScreen(), fps);
  pc->AddObserver(&feed);
  int exitCode = cloudplane::RunDemo(*pc);
  while (exitCode == 0 && pc->KeysQueued() == 0 && cloudplane::page::Looping()) {
    pc->ReleaseBlocks();
    feed.NextPass();
    exitCode = cloudplane::RunDemo(*pc);
  }
  feed.ShowTextScreen();
  return exitCode;
}

extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t cloudplane_screen_crc() { return cloudplane::ScreenCrc(ShownScreen()); }

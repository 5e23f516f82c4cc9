// The browser build's entry points. The page calls cloudplane_run(fps,
// endless) through ccall with {async: true}: it runs the program on a new
// VirtualPc with the web host attached at `fps` emulated refreshes a second,
// suspending at each refresh point while the browser goes on, and resolves
// to the program's exit code. While the page's Loop box is ticked, a run
// that reached its last frame with no key waiting flies again from the first
// on the same PC, its memory given back first. cloudplane_screen_crc()
// is the CRC-32 of the screen shown last (of this run or, once it ended, of
// the last one); the page calls it only when its screenCrc is read, which it
// may do while a run is suspended. For the remastered view, whose pictures
// the page's worker draws (remaster_worker.cc), cloudplane_remaster_dac() is
// the DAC's 768 bytes once the run has shown a frame (else 0) and
// cloudplane_remaster_counter(shownAtMs) the frame counter T for that moment
// (NaN before the first frame); cloudplane_remaster_endless(on) switches the
// remastered view's clock to the endless one and back (the page's Endless
// button; endless, the program loops underneath as with the Loop box).
#include <emscripten.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "driver/demo.h"
#include "machine/virtual_pc.h"
#include "web/host/page.h"
#include "web/host/screen_crc.h"
#include "web/host/web_feed.h"
#include "web/host/web_remaster.h"

namespace {

// The screen the page shows, kept past the end of a run.
cloudplane::VideoMemory& ShownScreen() {
  static cloudplane::VideoMemory screen{};
  return screen;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int cloudplane_run(double fps, int endless) {
  cloudplane::PageRemaster().Reset(fps, endless != 0);
  const auto pc = std::make_unique<cloudplane::VirtualPc>();
  cloudplane::WebFeed feed(*pc, ShownScreen(), fps);
  pc->AddObserver(&feed);
  int exitCode = cloudplane::RunDemo(*pc);
  while (exitCode == 0 && pc->KeysQueued() == 0 &&
         (cloudplane::page::Looping() || cloudplane::PageRemaster().Endless())) {
    pc->ReleaseBlocks();
    feed.NextPass();
    exitCode = cloudplane::RunDemo(*pc);
  }
  feed.ShowTextScreen();
  return exitCode;
}

extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t cloudplane_screen_crc() { return cloudplane::ScreenCrc(ShownScreen()); }

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* cloudplane_remaster_dac() {
  const cloudplane::DacTable* dac = cloudplane::PageRemaster().Dac();
  return dac != nullptr ? &(*dac)[0].red : nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE double cloudplane_remaster_counter(double shownAtMs) {
  return cloudplane::PageRemaster().CounterAt(shownAtMs).value_or(std::numeric_limits<double>::quiet_NaN());
}

extern "C" EMSCRIPTEN_KEEPALIVE void cloudplane_remaster_endless(int endless) {
  cloudplane::PageRemaster().SetEndless(endless != 0);
}

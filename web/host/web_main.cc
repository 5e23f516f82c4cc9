// The browser build's entry point. The page calls cloudplane_run() through
// ccall with {async: true}: it runs the program once on a new VirtualPc with
// the web host attached, suspending at each refresh point while the browser
// goes on, and resolves to the program's exit code.
#include <emscripten.h>

#include <memory>

#include "driver/demo.h"
#include "machine/virtual_pc.h"
#include "web/host/web_feed.h"

extern "C" EMSCRIPTEN_KEEPALIVE int cloudplane_run() {
  const auto pc = std::make_unique<cloudplane::VirtualPc>();
  cloudplane::WebFeed feed(*pc);
  pc->AddObserver(&feed);
  const int exitCode = cloudplane::RunDemo(*pc);
  feed.ShowTextScreen();
  return exitCode;
}

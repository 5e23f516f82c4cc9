/*
 * Forwards each call of the page namespace to a JavaScript snippet on the CloudplanePage object,
 * reducing arguments and results to the plain numbers and pointers that can cross.
 */
#include "web/host/page.h"

#include <emscripten.h>

#include "display/services.h"

namespace {

// A pointer is a byte offset into WebAssembly memory, so the 64,000 pixels span 256,000 bytes;
// subarray gives a view of them, not a copy.
EM_JS(void, cloudplane_page_show_graphics, (const std::uint32_t* rgba, int count),
      { CloudplanePage.showGraphics(HEAPU8.subarray(rgba, rgba + count * 4)); });

EM_JS(void, cloudplane_page_show_text, (const char* text), { CloudplanePage.showText(UTF8ToString(text)); });

EM_JS(void, cloudplane_page_publish, (int frameCounter, int framesShown),
      { CloudplanePage.publish(frameCounter, framesShown); });

EM_JS(int, cloudplane_page_take_key, (), { return CloudplanePage.takeKey(); });

EM_JS(int, cloudplane_page_looping, (), { return CloudplanePage.looping() ? 1 : 0; });

// The await suspends the C++ stack, and page events can run before it returns.
EM_ASYNC_JS(void, cloudplane_page_let_paint, (), { await CloudplanePage.painted(); });

}  // namespace

namespace cloudplane::page {

void ShowGraphics(const std::uint32_t* rgba) { cloudplane_page_show_graphics(rgba, kScreenPixels); }
void ShowText(const std::string& text) { cloudplane_page_show_text(text.c_str()); }
void Publish(std::int32_t frameCounter, int framesShown) { cloudplane_page_publish(frameCounter, framesShown); }
int TakeKey() { return cloudplane_page_take_key(); }
void LetPaint() { cloudplane_page_let_paint(); }
bool Looping() { return cloudplane_page_looping() != 0; }

}  // namespace cloudplane::page

/*
 * Carries the emulated PC's output to the page and the page's keys back. A graphics refresh is
 * paced first, then drawn if the tracker reports a new screen; a text refresh sends the lines
 * again unless a pass is repeating. Keys are queued after either.
 */
#include "web/host/web_feed.h"

#include <chrono>
#include <string>

#include "machine/virtual_pc.h"
#include "screen/screen_pixels.h"
#include "web/host/page.h"
#include "web/host/web_remaster.h"

namespace cloudplane {

WebFeed::WebFeed(VirtualPc& pc, VideoMemory& shown, double fps)
    : pc_(pc), pacer_(fps, clock_), shown_(shown), rgba_(kScreenPixels) {}

void WebFeed::OnRefresh(const VirtualPc& /*pc*/, bool videoWritten) {
  if (pc_.Mode() == kModeGraphics) {
    pacer_.Wait();
    if (tracker_.Refresh(pc_, videoWritten)) {
      // The remastered view follows the frames at the moments they were due.
      if (tracker_.FramesShown() == 1) PageRemaster().SetDac(pc_.Dac());
      PageRemaster().FrameShown(tracker_.FrameCounter(),
                                std::chrono::duration<double, std::milli>(pacer_.LastDue()).count());
      ShowNewScreen();
    }
    page::Publish(tracker_.FrameCounter(), tracker_.FramesShown());
  } else if (!repeating_) {
    ShowTextScreen();
  }
  QueuePageKeys();
}

void WebFeed::OnConsole(std::string_view /*text*/) {
  if (repeating_) return;
  ShowTextScreen();
  // The program runs on the browser's own thread, so without this pause later output could replace
  // the text before it was painted.
  page::LetPaint();
}

void WebFeed::ShowTextScreen() const {
  std::string lines;
  std::size_t used = 0;  // length of `lines` up to its last non-blank row
  for (int row = 0; row < kTextRows; ++row) {
    std::string text = pc_.TextRow(row);
    // A blank row gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    if (row > 0) lines += '\n';
    lines += text;
    if (!text.empty()) used = lines.size();
  }
  // Cuts trailing blank rows but keeps inner ones: rows A, blank, B, blank leave A, two newlines
  // and B, so `used` is 4.
  lines.resize(used);
  page::ShowText(lines);
}

void WebFeed::ShowNewScreen() {
  // Copied from the same video memory as the pixels below, so the CRC matches the picture.
  shown_ = pc_.Video();
  ScreenToRgba(pc_.Video(), pc_.Dac(), rgba_.data());
  page::ShowGraphics(rgba_.data());
}

void WebFeed::QueuePageKeys() {
  for (int key = page::TakeKey(); key >= 0; key = page::TakeKey()) {
    if (!pc_.QueueKey(static_cast<std::uint16_t>(key))) break;  // a full BIOS queue drops the rest
  }
}

}  // namespace cloudplane

// The page around the browser host: what the C++ side asks of the JavaScript
// in web/shell/page.js.
//
// ShowGraphics draws a 320x200 screen of RGBA pixels (R in the lowest byte)
// on the canvas and hides the console line; ShowText shows the text screen's
// lines over the screen; Publish updates the page's read-only state (the
// screen's CRC the page asks for itself, through cloudplane_screen_crc);
// TakeKey returns the next keystroke the page collected, or -1; LetPaint
// returns once the browser has painted what was shown; Looping tells whether
// the page's Loop box is ticked.
#pragma once

#include <cstdint>
#include <string>

namespace cloudplane::page {

void ShowGraphics(const std::uint32_t* rgba);
void ShowText(const std::string& text);
void Publish(std::int32_t frameCounter, int framesShown);
int TakeKey();
void LetPaint();
bool Looping();

}  // namespace cloudplane::page

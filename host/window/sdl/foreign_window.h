// The X side of drawing into a window another client owns (a screensaver's
// window, or the root window).
//
// FindForeignWindow checks on a connection of its own that the window exists,
// putting the root window's id in for 0, or says why not. Once SDL has taken
// the window over (SDL_CreateWindowFrom), WatchForeignWindow selects its
// structure and exposure events, which SDL doesn't for a window it didn't
// create (never the input events: those belong to the owner), and has SDL
// pass the raw X events on, so a DestroyNotify can be seen. From then on X
// errors about that window are taken quietly: its owner may destroy it at any
// moment, and drawing into it a moment after is expected, not fatal.
// ForeignWindowGone() tells whether it went away (destroyed, or an error
// about it); ForeignWindowDestroyed(event) whether an SDL event says so.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

namespace cloudplane {

bool FindForeignWindow(std::uint64_t& window, std::string& error);

bool WatchForeignWindow(SDL_Window* window, std::uint64_t id, std::string& error);

bool ForeignWindowGone();

bool ForeignWindowDestroyed(const SDL_Event& event);

}  // namespace cloudplane

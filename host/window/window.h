// Window: what a window system supplies to the window host (window_host.h).
//
// The window host runs the program on an emulation thread and drives a
// Window from the thread that opened it: it waits for events, shows the
// window once the program is in graphics, draws the newest screen (or, in
// the remastered view, a picture of the drawable's own size that the host
// renders into the window's memory) and toggles fullscreen. The window opens
// at the largest scale up to the one asked for that fits the display's usable
// area with room for a title bar, centred there, with the icon it is given;
// the mouse pointer is hidden while it is fullscreen.
//
// Pictures: on a renderer that draws on the CPU (Mesa's llvmpipe, SDL's
// software renderer) the window draws every picture itself at the
// drawable's size and puts it on the screen one to one, the exact view
// updating only the rows of the screen that changed since the picture
// before; on a GPU the GPU scales it and presents wait for the display's
// refresh (PacedByDisplay). An overlay (SetOverlay: the keys, a notice) is
// put over whatever picture is shown, by the window only, so no screenshot
// or recording ever has it. Wake() is the one call
// allowed from any thread; it
// ends a WaitEvents() early, so the window thread can sleep until there is
// news. The SDL implementation lives in the window module (sdl/), loaded
// only by a run that opens a window; OpenWindow (window_module.h) loads it
// and hands back a Window over the module's table of C functions. The
// module may bring its own copy of the C++ library, so nothing that
// allocates crosses: events come back in the caller's array, and the module
// frees the windows it made.
//
// A screensaver's Window is a foreign one: it draws into a window another X
// client owns (WindowSettings::foreign), sized to it and following its
// resizes; Show() maps nothing, and the window is never moved, resized or
// destroyed from here, so the process may leave while it is already gone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/picture_layout.h"

namespace cloudplane {

// The window's own keys, which never reach the program.
enum class HostKey : std::uint8_t {
  kNone,
  kToggleFullscreen,  // Alt+Enter, F11
  kToggleView,        // F2: the exact screen or the remastered view
  kNextFraming,       // F3: the remastered view 4:3, widescreen, filled
  kScreenshot,        // F12
  kPause,             // Pause: the flight holds until the next key
  kHelp,              // F1: the keys over the picture, on and off
  kToggleScaling,     // F4: the exact view scaled smoothly or by whole numbers
};

struct WindowEvent {
  enum class Kind : std::uint8_t {
    kClose,      // the window's close button, the desktop asked to quit, or a foreign window went away
    kRedraw,     // resized, exposed, moved, seen or no longer seen, or the renderer lost its textures
    kKeystroke,  // a key a PC BIOS would queue: `keystroke`
    kHostKey,    // one of the window's own keys: `hostKey`
  };
  Kind kind = Kind::kRedraw;
  std::uint16_t keystroke = 0;  // scan code in the high byte, character in the low
  HostKey hostKey = HostKey::kNone;
  bool repeat = false;  // a key held down, repeating
};

struct WindowSettings {
  int scale = 3;  // the window's size as a multiple of 320x240, at most
  bool fullscreen = false;
  Scaling scaling = Scaling::kSmooth;  // the exact view's
  // The window's icon: iconSide x iconSide pixels of 0xAARRGGBB, row by
  // row; the module copies them. None when null.
  const std::uint32_t* icon = nullptr;
  int iconSide = 0;
  // Called, on the window's thread, when the connection to the display is
  // lost for good, with a one-line reason; it must not return (the window
  // system's library would end the process its own way). A plain function:
  // it crosses into the module.
  void (*lostDisplay)(const char* reason) = nullptr;
  // Draw into the X window `foreignWindow` of another client (0: the
  // screen's root window) instead of opening one; scale and fullscreen
  // don't apply.
  bool foreign = false;
  std::uint64_t foreignWindow = 0;
  // A screensaver shown: any key, click or movement of the mouse beyond a
  // few pixels closes the window (kClose).
  bool endOnInput = false;
  // A window of its own over every monitor of the desktop, borderless and
  // on top of the others, a picture on each monitor (Monitors()), instead
  // of fullscreen on one; scale and fullscreen don't apply.
  bool everyMonitor = false;
};

class Window {
 public:
  virtual ~Window() = default;

  // Waits until an event comes, Wake() is called or `timeoutMs` pass (-1:
  // no limit), then puts the events waiting into `events`, at most
  // `capacity` (the rest wait for the next call), and returns how many (none
  // after a wake or a timeout).
  virtual int WaitEvents(int timeoutMs, WindowEvent* events, int capacity) = 0;
  // Any thread: ends the current or the next WaitEvents().
  virtual void Wake() = 0;

  // The scale the window opened at: the one asked for, or less to fit.
  virtual int Scale() const = 0;
  virtual void Show() = 0;
  virtual bool Shown() const = 0;
  // Whether anything of it can be seen now: shown, and not minimised,
  // unmapped or fully covered. A window not seen is not drawn; the change
  // comes as a kRedraw event.
  virtual bool Seen() const = 0;
  virtual void ToggleFullscreen() = 0;
  // Shows a 320x200 screen of 0x00RRGGBB pixels as the 4:3 picture: all of
  // it with `whole` (after an expose or a resize), else what changed since
  // the screen drawn before, when that is all the window needs.
  virtual void Draw(const std::uint32_t* screen, bool whole) = 0;
  // The exact view's scaling from the next Draw on.
  virtual void SetScaling(Scaling scaling) = 0;
  // A picture pixel for pixel, for the remastered view: DrawableSize gives
  // the drawable's size in pixels (HiDPI included); LockPicture hands out a
  // width x height picture to write, 0x00RRGGBB words in rows `strideWords`
  // apart (nullptr when the window can't hold one that large); ShowPicture
  // puts what was written on the drawable, from its top left corner, and
  // presents it.
  virtual void DrawableSize(int& width, int& height) const = 0;
  virtual std::uint32_t* LockPicture(int width, int height, std::size_t& strideWords) = 0;
  virtual void ShowPicture() = 0;
  // The display's refresh rate, or 60 when the system doesn't know it.
  virtual double DisplayHz() const = 0;
  // The parts of the drawable that each monitor shows, when it spans
  // several (another client's window over two screens), into `parts` (at
  // most `capacity`): the remastered view draws a picture for each. None:
  // one picture for the whole drawable.
  virtual int Monitors(PictureRect* parts, int capacity) const = 0;
  // Whether a present waits for the display's next refresh (vsync): the
  // presents then pace themselves. Otherwise the caller draws at each of the
  // display's refreshes by the clock.
  virtual bool PacedByDisplay() const = 0;
  // The pictures put on the screen so far.
  virtual std::int64_t Presents() const = 0;
  // The window's title, UTF-8 (a foreign window's stays its owner's).
  virtual void SetTitle(const char* title) = 0;
  // A width x height picture of 0xAARRGGBB pixels (alpha not premultiplied)
  // laid over the bottom left corner of every picture from the next one on;
  // the module copies it. Null or empty: no overlay.
  virtual void SetOverlay(const std::uint32_t* pixels, int width, int height) = 0;
  // Whether the window is fullscreen, and its size as a window (the one
  // it had before fullscreen, while fullscreen), in the window system's
  // units: what a next run would open it at.
  virtual bool Fullscreen() const = 0;
  virtual void WindowedSize(int& width, int& height) const = 0;
};

}  // namespace cloudplane

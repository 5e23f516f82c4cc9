// RunSession: the program on a VirtualPc with what every host adds to it.
//
// Attaches the console echo (console text to stderr, standard output to
// stdout, or to stderr when stdout carries the raw video), the screenshots,
// the map export, the recording and the statistics that the options ask
// for, after the host's own observers (window, keyboard, pacing), then runs
// the program. They all see each refresh through one FrameFeed
// (screen/shown_frame.h), which works out once whether a new frame shows,
// which one, and the screen's pixels through the DAC. Output files are opened before the run, so an
// unwritable path ends it at once with exit code 1. Returns the exit code:
// the program's (203 with no file written and no statistics), 1 on an I/O
// error or when the run ended before a screenshot's frame, or 130/143/129
// when SIGINT/SIGTERM/SIGHUP ended the run. With --stats, the captures that
// render remastered pictures add a line of their render times
// (PrintPictureTimes: "N remastered pictures written, rendered in M ms on
// average, W ms at worst"); the window host prints its own for the pictures
// it showed.
//
// With --loop (and in a screensaver run) a pass that reached its last frame
// with no key waiting is followed by the next on the same VirtualPc, its
// memory given back first: the same map, FrameCounter from -1499 again. Only
// the first pass's console text is echoed, so the screen stays on the flight.
#pragma once

#include <functional>
#include <vector>

#include "host/process/options.h"
#include "machine/virtual_pc.h"
#include "screen/render_times.h"
#include "screen/shown_frame.h"

namespace cloudplane {

// What a host changes in the session.
struct SessionHost {
  // Echo the program's console text on stderr. The terminal host shows it on
  // its terminal itself; a screensaver shows it nowhere.
  bool echoConsole = true;
  // Called once, when the last pass has ended and before the captures'
  // errors and the statistics are printed: a host that took the terminal
  // over gives it back here, so those lines land on the ordinary screen.
  std::function<void()> runEnded;
  // A recording's progress line is drawn only once the run has ended, after
  // runEnded: the terminal host's picture is on the same terminal.
  bool progressAfterRun = false;
};

void PrintPictureTimes(const char* what, const RenderTimes& times);

int RunSession(const Options& options, VirtualPc& pc, const std::vector<FrameObserver*>& hostObservers,
               const SessionHost& host = {});

}  // namespace cloudplane

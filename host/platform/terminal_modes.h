// A terminal as the keyboard: its line editing and echo off while the run
// lasts, and its own modes back however the run ends.
//
// EnterKeyboardModes(fd) saves the modes of the terminal on `fd` and turns
// off line editing and echo, when it is a terminal whose foreground job this
// process is (a background job that tried would be stopped); it returns
// whether it did. LeaveKeyboardModes() puts the saved modes back, from the
// background too, and forgets them.
//
// The signal handlers (signals.h) use the two async-signal-safe steps in
// between: SuspendKeyboardModes() puts the saved modes back but keeps them
// (a fatal signal, Ctrl+Z), ResumeKeyboardModes() turns the keyboard modes
// on again when this process is the terminal's foreground job once more
// (after `fg`). Only one terminal is kept.
//
// Linux only: its terminal host, stdin keyboard and signal handlers use
// them. Windows never changes the console's modes and has no form.
#pragma once

namespace cloudplane {

bool EnterKeyboardModes(int fd);
void LeaveKeyboardModes();
void SuspendKeyboardModes();
void ResumeKeyboardModes();

}  // namespace cloudplane

// The terminal a terminal run draws on, and its size.
//
// OpenTerminalOutput opens the terminal on standard output once more, for
// writing without blocking, so the writer can drop a frame instead of
// stalling, while the shell's own descriptors keep their modes. It returns
// the descriptor, or -1 with the reason in `error`. TerminalSize gives the
// terminal's columns and rows (80x24 when the terminal doesn't say) and its
// size in pixels (0x0 when it doesn't say). SameTerminal tells whether two
// descriptors are the same terminal.
// While a ResizeWatch lives, SIGWINCH sets a flag, which TakeResize() reads
// and clears, and notifies `wake`; and Ctrl+Z (SIGTSTP) leaves the flight's
// screen before the process stops (the process's own suspend then gives the
// keyboard modes back) and takes it again, repainted whole as after a
// resize, once the process goes on.
#pragma once

#include <string>

#include "host/terminal/wake_pipe.h"

namespace cloudplane {

int OpenTerminalOutput(std::string& error);

void TerminalSize(int fd, int& columns, int& rows, int& pixelWidth, int& pixelHeight);

bool SameTerminal(int a, int b);

class ResizeWatch {
 public:
  explicit ResizeWatch(const WakePipe& wake);
  ~ResizeWatch();
  ResizeWatch(const ResizeWatch&) = delete;
  ResizeWatch& operator=(const ResizeWatch&) = delete;
};

bool TakeResize();

}  // namespace cloudplane

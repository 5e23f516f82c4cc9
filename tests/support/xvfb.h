// XvfbServer: a private virtual X server for window tests.
//
// Start() runs Xvfb with one 24-bit TrueColor screen (1280x1024 unless told;
// or of another depth, 8 bits being PseudoColor, a palette) on the
// first free display number (Xvfb picks it and reports it, so tests running
// in parallel each get their own) and waits until it accepts clients.
// StartWindowManager() runs openbox on it and waits until it manages the
// screen (the root window names its check window). The destructor stops
// both.
#pragma once

#include <sys/types.h>

#include <string>

namespace cloudplane::testing {

inline constexpr int kXvfbWidth = 1280;
inline constexpr int kXvfbHeight = 1024;

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer() { Stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // On failure returns false with the reason in `error`.
  bool Start(std::string& error, int width = kXvfbWidth, int height = kXvfbHeight, int depth = 24);
  bool StartWindowManager(std::string& error);
  void Stop();
  // ":N", for DISPLAY.
  const std::string& Display() const { return display_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  pid_t manager_ = -1;
  std::string display_;
};

}  // namespace cloudplane::testing

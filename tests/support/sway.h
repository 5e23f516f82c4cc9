// SwaySession: a private headless Wayland compositor (sway) for the
// wallpaper's and the window's tests on Wayland.
//
// Start(outputs) runs sway with the headless backend and as many virtual
// outputs as `outputs` names sizes ("1280x720", placed side by side), named
// HEADLESS-1, HEADLESS-2, ..., in a runtime folder of its own, and waits
// until it takes clients. sway refuses to run as root: as root, it and
// every client started through Run() run as the unprivileged user nobody
// (the folder is theirs). Run() starts a client of this session (the
// program's binary among them, which must be readable there); Command()
// runs a swaymsg command; Screenshot() takes one output's picture with grim.
// Stop() and the destructor end the compositor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/rgb_png.h"

namespace cloudplane::testing {

class SwaySession {
 public:
  SwaySession() = default;
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  // False with the reason in `error` (sway or grim missing, no socket).
  bool Start(const std::vector<std::string>& outputs, std::string& error);

  // `argv` run as a client of the session, with `environment` changed as
  // ChildProcess::Start takes it.
  bool Run(ChildProcess& child, const std::vector<std::string>& argv,
           const std::vector<std::string>& environment = {}) const;
  // swaymsg's answer to `command`; false when it failed.
  bool Command(const std::string& command) const;
  std::optional<RgbPicture> Screenshot(const std::string& output) const;
  // Ends the compositor, as a session that closes does.
  void Stop();
  const std::string& Socket() const { return socket_; }

 private:
  std::vector<std::string> AsUser(std::vector<std::string> argv) const;
  std::vector<std::string> Environment(std::vector<std::string> more) const;

  TempDir dir_;
  std::string runtime_;
  std::string socket_;
  ChildProcess sway_;
  bool started_ = false;
};

}  // namespace cloudplane::testing

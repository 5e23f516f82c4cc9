// TmuxServer: a private tmux server, the terminal that the terminal tests
// run the program in and read back.
//
// Start() starts a server of its own (its own socket, no configuration file)
// with one detached session of the given size running `command` (a shell
// command). Capture() is `capture-pane -p -e -N`, the cells with their
// colours; Query() expands a format such as "#{alternate_on}"; PanePid() is
// the pane's first process. The destructor ends the server and everything in
// it. Available() tells whether tmux is installed at all.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cloudplane::testing {

class TmuxServer {
 public:
  TmuxServer();
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  static bool Available();

  bool Start(int columns, int rows, const std::string& command);
  std::string Capture() const;
  std::string Query(const std::string& format) const;
  bool SendKeys(const std::string& keys) const;
  bool Resize(int columns, int rows) const;
  pid_t PanePid() const;

 private:
  std::string Run(std::vector<std::string> arguments, bool* ok = nullptr) const;
  std::string socket_;
};

}  // namespace cloudplane::testing

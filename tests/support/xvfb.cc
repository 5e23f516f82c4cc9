#include "tests/support/xvfb.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/eventually.h"

namespace cloudplane::testing {
namespace {

constexpr int kDeadlineMilliseconds = static_cast<int>(std::chrono::milliseconds(kDeadline).count());

}  // namespace

bool XvfbServer::Start(std::string& error, int width, int height, int depth) {
  int ready[2];
  if (pipe(ready) != 0) {
    error = "pipe failed";
    return false;
  }
  pid_ = fork();
  if (pid_ < 0) {
    error = "fork failed";
    return false;
  }
  if (pid_ == 0) {
    // Xvfb writes the display number to fd 3 once it listens.
    dup2(ready[1], 3);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (int fd = 4; fd < 256; ++fd) close(fd);
    char screen[32];
    std::snprintf(screen, sizeof screen, "%dx%dx%d", width, height, depth);
    // -cc 4 (before -screen): a TrueColor default visual, as on a desktop;
    // Xvfb would make it DirectColor. 8 bits are a palette, -cc 3.
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-cc", depth > 8 ? "4" : "3", "-screen", "0", screen, "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  // The display number and a newline.
  char number[32] = {};
  std::size_t length = 0;
  pollfd fd{ready[0], POLLIN, 0};
  while (std::memchr(number, '\n', length) == nullptr && length + 1 < sizeof number &&
         poll(&fd, 1, kDeadlineMilliseconds) > 0) {
    const ssize_t n = read(ready[0], number + length, sizeof number - 1 - length);
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
  }
  close(ready[0]);
  if (std::memchr(number, '\n', length) == nullptr) {
    error = "Xvfb did not start (is the xvfb package installed?)";
    Stop();
    return false;
  }
  char display[40];
  std::snprintf(display, sizeof display, ":%d", std::atoi(number));
  display_ = display;
  return true;
}

bool XvfbServer::StartWindowManager(std::string& error) {
  manager_ = fork();
  if (manager_ < 0) {
    error = "fork failed";
    return false;
  }
  if (manager_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    setenv("DISPLAY", display_.c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Up once the root window names the manager's check window.
  ::Display* x = XOpenDisplay(display_.c_str());
  if (x == nullptr) {
    error = "cannot open " + display_;
    return false;
  }
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  const bool up = Eventually([&] {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data) == Success &&
                       count == 1;
    if (data != nullptr) XFree(data);
    return named;
  });
  XCloseDisplay(x);
  if (!up) error = "openbox did not start (is the openbox package installed?)";
  return up;
}

void XvfbServer::Stop() {
  if (manager_ > 0) {
    kill(manager_, SIGTERM);
    int status = 0;
    waitpid(manager_, &status, 0);
    manager_ = -1;
  }
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace cloudplane::testing

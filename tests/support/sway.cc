#include "tests/support/sway.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/support/process.h"

namespace cloudplane::testing {
namespace {

constexpr uid_t kNobody = 65534;

// A PPM (P6, 8-bit) file's pixels.
std::optional<RgbPicture> ReadPpm(const std::string& bytes) {
  int width = 0;
  int height = 0;
  int most = 0;
  int consumed = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &most, &consumed) != 3 || most != 255) {
    return std::nullopt;
  }
  const std::size_t start = static_cast<std::size_t>(consumed) + 1;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (bytes.size() < start + count * 3) return std::nullopt;
  RgbPicture picture{width, height, std::vector<std::uint32_t>(count)};
  for (std::size_t i = 0; i < count; ++i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    picture.xrgb[i] = byte(start + 3 * i) << 16 | byte(start + 3 * i + 1) << 8 | byte(start + 3 * i + 2);
  }
  return picture;
}

}  // namespace

SwaySession::~SwaySession() { Stop(); }

void SwaySession::Stop() {
  if (!started_) return;
  sway_.Signal(SIGTERM);
  sway_.Wait();
  started_ = false;
}

std::vector<std::string> SwaySession::AsUser(std::vector<std::string> argv) const {
  if (geteuid() != 0) return argv;
  std::vector<std::string> wrapped{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

std::vector<std::string> SwaySession::Environment(std::vector<std::string> more) const {
  std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime_, "HOME=" + runtime_, "DISPLAY",
                                       "WAYLAND_DEBUG", "SWAYSOCK"};
  if (!socket_.empty()) environment.push_back("WAYLAND_DISPLAY=" + socket_);
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

bool SwaySession::Start(const std::vector<std::string>& outputs, std::string& error) {
  runtime_ = dir_ / "run";
  mkdir(runtime_.c_str(), 0700);
  std::ofstream config(dir_ / "config");
  int x = 0;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    config << "output HEADLESS-" << i + 1 << " mode " << outputs[i] << " position " << x << " 0\n";
    x += std::stoi(outputs[i]);
  }
  config << "default_border none\n";
  config.close();
  if (geteuid() == 0) {
    chmod(dir_.path().c_str(), 0755);
    if (chown(runtime_.c_str(), kNobody, kNobody) != 0) {
      error = "cannot give the runtime folder to nobody";
      return false;
    }
  }
  if (!sway_.Start(AsUser({"sway", "-c", dir_ / "config"}),
                   Environment({"WLR_BACKENDS=headless", "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs.size()),
                                "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", "WAYLAND_DISPLAY"}))) {
    error = "cannot start sway (is the sway package installed?)";
    return false;
  }
  started_ = true;
  // The socket appears once sway takes clients, and the outputs once it
  // has read its configuration.
  const bool up = sway_.RunsUntil([&] {
    for (const std::string& name : NamesIn(runtime_)) {
      if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket_ = name;
    }
    return !socket_.empty() && Screenshot("HEADLESS-" + std::to_string(outputs.size())).has_value();
  });
  if (!up) error = "sway did not start: " + sway_.ErrSoFar();
  return up;
}

bool SwaySession::Run(ChildProcess& child, const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment) const {
  return child.Start(AsUser(argv), Environment(environment));
}

bool SwaySession::Command(const std::string& command) const {
  std::string socket;
  for (const std::string& name : NamesIn(runtime_)) {
    if (name.starts_with("sway-ipc.")) socket = runtime_ + "/" + name;
  }
  ChildProcess swaymsg;
  if (socket.empty() || !Run(swaymsg, {"swaymsg", "-s", socket, command})) return false;
  return swaymsg.Wait().exitCode == 0;
}

std::optional<RgbPicture> SwaySession::Screenshot(const std::string& output) const {
  ChildProcess grim;
  if (!Run(grim, {"grim", "-t", "ppm", "-o", output, "-"})) return std::nullopt;
  const ProcessResult result = grim.Wait();
  if (result.exitCode != 0) return std::nullopt;
  return ReadPpm(result.out);
}

}  // namespace cloudplane::testing

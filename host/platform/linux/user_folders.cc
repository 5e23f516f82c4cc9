#include "host/platform/user_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace cloudplane {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string ConfigHome() {
  std::string config = Variable("XDG_CONFIG_HOME");
  if (!config.empty() && config.front() == '/') return config;
  const std::string home = Variable("HOME");
  return home.empty() ? "" : home + "/.config";
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs: a quoted path that
// is absolute or starts with $HOME/.
std::string UserPicturesDir(const std::string& home) {
  const std::string config = ConfigHome();
  if (config.empty()) return "";
  std::ifstream file(config + "/user-dirs.dirs");
  std::string found;
  for (std::string line; std::getline(file, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (!line.starts_with(key)) continue;
    const std::size_t end = line.find('"', key.size());
    if (end == std::string::npos) continue;
    std::string value = line.substr(key.size(), end - key.size());
    if (value.starts_with("$HOME")) {
      value.replace(0, 5, home);
    } else if (!value.starts_with("/")) {
      continue;
    }
    found = value;
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  return found;
}

}  // namespace

std::string PicturesFolder() {
  std::string home = Variable("HOME");
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  std::string user = UserPicturesDir(home);
  // Set to the home folder itself, the pictures folder is turned off.
  if (!user.empty() && user != home) return user;
  return home.empty() ? "" : home + "/Pictures";
}

std::string SettingsFolder() { return ConfigHome(); }

bool MakeFolders(const std::string& folder, std::string& error) {
  for (std::size_t slash = 1; slash <= folder.size(); ++slash) {
    if (slash != folder.size() && folder[slash] != '/') continue;
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      error = std::strerror(errno);
      return false;
    }
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "Not a directory";
    return false;
  }
  return true;
}

}  // namespace cloudplane

#include "host/terminal/terminal_type.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace cloudplane {
namespace {

// The folders a terminfo reader searches, in its order. An empty entry of
// TERMINFO_DIRS stands for the system's own folders.
std::vector<std::string> TerminfoFolders() {
  std::vector<std::string> folders;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') folders.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folders.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr) {
    std::string_view rest = dirs;
    for (;;) {
      const auto colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      if (!folder.empty()) folders.emplace_back(folder);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"}) {
    folders.emplace_back(system);
  }
  return folders;
}

bool HasTerminfoEntry(const std::string& name) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& folder : TerminfoFolders()) {
    for (const std::string& letter : {std::string(1, name[0]), std::string(hex)}) {
      std::string path = folder;
      path.append("/").append(letter).append("/").append(name);
      if (access(path.c_str(), R_OK) == 0) return true;
    }
  }
  return false;
}

// The name as it can be shown in one line.
std::string Shown(std::string_view name) {
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

std::string TerminalTypeProblem(const char* term) {
  const std::string_view type = term != nullptr ? term : "";
  if (type.empty()) return "TERM is not set, so the terminal's type is unknown; set it to your terminal's";
  if (type == "dumb") return "TERM=dumb: the terminal cannot move its cursor or show colours";
  // A name with a slash would be a path, not a type.
  if (type.find('/') != std::string_view::npos || type == "." || type == ".." || !HasTerminfoEntry(std::string(type))) {
    return "this system knows no terminal of type '" + Shown(type) +
           "' (no terminfo entry); set TERM to your terminal's";
  }
  return {};
}

}  // namespace cloudplane

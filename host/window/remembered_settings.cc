#include "host/window/remembered_settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/platform/atomic_file.h"
#include "host/platform/user_folders.h"
#include "host/process/option_values.h"

namespace cloudplane {
namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Reads `value` for `key` into `settings`; false with what it takes.
bool Read(const std::string& key, const std::string& value, RememberedSettings& settings, std::string& takes) {
  if (key == "view") {
    takes = "classic or remaster";
    if (value != "classic" && value != "remaster") return false;
    settings.remaster = value == "remaster";
  } else if (key == "framing") {
    takes = "4:3, widescreen or fill";
    if (value == "4:3") {
      settings.framing = Framing::k4By3;
    } else if (value == "widescreen") {
      settings.framing = Framing::kWidescreen;
    } else if (value == "fill") {
      settings.framing = Framing::kFill;
    } else {
      return false;
    }
  } else if (key == "fullscreen") {
    takes = "yes or no";
    if (value != "yes" && value != "no") return false;
    settings.fullscreen = value == "yes";
  } else if (key == "scale") {
    takes = "a whole number from 1 to 16";
    int scale = 0;
    if (!ReadWhole(value, 1, 16, scale)) return false;
    settings.scale = scale;
  } else if (key == "scaling") {
    takes = "smooth or integer";
    if (value != "smooth" && value != "integer") return false;
    settings.scaling = value == "integer" ? Scaling::kInteger : Scaling::kSmooth;
  } else if (key == "keys") {
    takes = "yes or no";
    if (value != "yes" && value != "no") return false;
    settings.keys = value == "yes";
  } else {
    takes.clear();
    return false;
  }
  return true;
}

}  // namespace

RememberedSettings ParseSettings(const std::string& text, const std::string& name, std::vector<std::string>& problems) {
  RememberedSettings settings;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::string where = name;
    where += " line " + std::to_string(number) + ": ";
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) {
      problems.push_back(where.append("'").append(trimmed).append("' is not key = value (the line is left out)"));
      continue;
    }
    const std::string key = Trimmed(trimmed.substr(0, equals));
    const std::string value = Trimmed(trimmed.substr(equals + 1));
    std::string takes;
    if (Read(key, value, settings, takes)) continue;
    if (takes.empty()) {
      where.append("no setting is called '").append(key);
      where += "' (the settings: view, framing, fullscreen, scale, scaling, keys; the line is left out)";
    } else {
      where.append(key).append(" takes ").append(takes).append(", not '").append(value);
      where += "' (the line is left out)";
    }
    problems.push_back(where);
  }
  return settings;
}

std::string SettingsText(const RememberedSettings& settings) {
  std::string text =
      "# cloudplane's window, as it was last left; written when the window closes.\n"
      "# Options on the command line win; cloudplane --no-settings leaves this alone.\n";
  if (settings.remaster) text += std::string("view = ") + (*settings.remaster ? "remaster" : "classic") + "\n";
  if (settings.framing) {
    const char* names[] = {"4:3", "widescreen", "fill"};
    text += std::string("framing = ") + names[static_cast<int>(*settings.framing)] + "\n";
  }
  if (settings.fullscreen) text += std::string("fullscreen = ") + (*settings.fullscreen ? "yes" : "no") + "\n";
  if (settings.scale) text += "scale = " + std::to_string(*settings.scale) + "\n";
  if (settings.scaling) {
    text += std::string("scaling = ") + (*settings.scaling == Scaling::kInteger ? "integer" : "smooth") + "\n";
  }
  if (settings.keys) text += std::string("keys = ") + (*settings.keys ? "yes" : "no") + "\n";
  return text;
}

std::string SettingsPath() {
  const std::string folder = SettingsFolder();
  return folder.empty() ? "" : folder + "/cloudplane/settings";
}

RememberedSettings LoadSettings(const std::string& path, std::vector<std::string>& problems) {
  // Named through the wide API on Windows.
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!file) {
    if (errno != ENOENT) {
      problems.push_back("cannot read " + path + ": " + std::strerror(errno) + " (the window starts as if it had none)");
    }
    return {};
  }
  std::ostringstream text;
  text << file.rdbuf();
  return ParseSettings(text.str(), path, problems);
}

bool SaveSettings(const std::string& path, const RememberedSettings& settings, std::string& error) {
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error)) {
    error = CannotWrite(path, error);
    return false;
  }
  const std::string text = SettingsText(settings);
  AtomicFile file;
  return file.Open(path, error) && file.Write(text.data(), text.size(), error) && file.Commit(error);
}

Framing FramingOf(const RemasterStyle& style) {
  if (style.fill) return Framing::kFill;
  return style.widescreen ? Framing::kWidescreen : Framing::k4By3;
}

}  // namespace cloudplane

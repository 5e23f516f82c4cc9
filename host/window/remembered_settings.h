// RememberedSettings: how the window was last left, kept between runs in a
// small text file, `key = value` a line (SettingsPath(): cloudplane/settings
// in the settings folder, user_folders.h):
//
//   # cloudplane's window, as it was last left
//   view = classic          classic or remaster
//   framing = 4:3           4:3, widescreen or fill (the remastered view's)
//   fullscreen = no         yes or no
//   scale = 3               1 to 16: the window's size in multiples of 320x240
//   scaling = smooth        smooth or integer (the exact view's)
//   keys = yes              yes or no: the keys over the picture for the
//                           first seconds of a run (F1 shows them any time)
//
// Blank lines and lines starting with # are skipped; keys and values may
// have spaces around them. ParseSettings() takes what it can and words each
// line it can't as one problem ("FILE line 3: scale takes a whole number
// from 1 to 16, not 'x' (the line is left out)"); a bad line never stops the
// rest. SettingsText()
// writes every setting that is set, as above. LoadSettings() reads the file
// (a missing file is no problem, and nothing set; one that can't be read is
// one problem, and nothing set); SaveSettings() writes it
// whole or not at all (AtomicFile), making its folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screen/picture_layout.h"
#include "screen/remaster_view.h"

namespace cloudplane {

enum class Framing : unsigned char { k4By3, kWidescreen, kFill };

struct RememberedSettings {
  std::optional<bool> remaster;
  std::optional<Framing> framing;
  std::optional<bool> fullscreen;
  std::optional<int> scale;
  std::optional<Scaling> scaling;
  std::optional<bool> keys;
  bool operator==(const RememberedSettings&) const = default;
};

RememberedSettings ParseSettings(const std::string& text, const std::string& name, std::vector<std::string>& problems);

std::string SettingsText(const RememberedSettings& settings);

// "" when the environment names no settings folder.
std::string SettingsPath();

RememberedSettings LoadSettings(const std::string& path, std::vector<std::string>& problems);

bool SaveSettings(const std::string& path, const RememberedSettings& settings, std::string& error);

Framing FramingOf(const RemasterStyle& style);

}  // namespace cloudplane

// AskSettings: the system's own small dialog for the screensaver's settings
// (host/scr/): a list of views and one of framings to pick one from each,
// a seed to type, OK and Cancel.
//
// `dialog` comes in with the choices and the current ones, and holds what
// the user chose when AskSettings returns true (OK); false: cancelled or
// closed. nullopt with the reason in `error` when no dialog can be shown
// (on Linux there is none: X screensavers are set up by their own dialog).
// `owner` is the window the dialog belongs to (0: none).
//
//   SettingsDialog dialog{{"remastered", "exact"}, 0, {"fill", "4:3"}, 0, 2, 2147483646, 0};
//   if (auto chosen = AskSettings(dialog, error); chosen && *chosen) ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cloudplane {

struct SettingsDialog {
  std::vector<std::string> views;
  int view = 0;
  std::vector<std::string> framings;
  int framing = 0;
  std::uint32_t seed = 0;
  std::uint32_t highestSeed = 0;
  std::uint64_t owner = 0;
};

std::optional<bool> AskSettings(SettingsDialog& dialog, std::string& error);

}  // namespace cloudplane

// Where a user's files of a kind go: the folder for pictures and the one
// for programs' settings, and making a folder with the ones above it.
//
// PicturesFolder(): on Linux the XDG pictures folder (XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs, as xdg-user-dir reads it, when it is
// not the home folder itself), else ~/Pictures; on Windows the user's
// Pictures folder. SettingsFolder(): $XDG_CONFIG_HOME, else ~/.config; on
// Windows %APPDATA%. Both are "" when the environment names no home.
// MakeFolders() makes `folder` and every missing folder above it; false
// with the reason when one can't be made.
#pragma once

#include <string>

namespace cloudplane {

std::string PicturesFolder();

std::string SettingsFolder();

bool MakeFolders(const std::string& folder, std::string& error);

}  // namespace cloudplane

// The Windows screensaver's command line and its saved choice: what the
// program does when it is started as cloudplane.scr.
//
// Windows starts a screensaver with /s (show it: fullscreen, ending at the
// first key, click or movement of the mouse), /p HWND (draw it into the
// preview window HWND of the settings page, until that window goes away),
// /c or /c:HWND (the settings dialog, HWND its owner), and nothing (the
// dialog too). Letters may come in either case, after / or -, and the window
// after a colon or as the next argument. ParseScrCall() reads that, or says
// what it can't read.
//
// The choice the dialog saves is a small text file (ScrChoicePath():
// cloudplane/screensaver in the settings folder, user_folders.h):
//
//   view = endless    endless, remaster or classic
//   framing = fill    the remastered view's: fill, widescreen or 4:3
//   seed = 2          the cloud map's seed, 0 to 2147483646
//
// by default the X screensaver's: remastered, filled, flying on for ever
// (the exact view has no framing, and ignores it). ParseScrChoice()
// takes what it can of it (anything else leaves the default), and
// ScrChoiceText() writes it. ScrArguments() turns a call and a choice into
// the program's own command line (argv[0] first).
//
//   std::string error;
//   const auto call = ParseScrCall(args, error);   // args without argv[0]
//   const ScrChoice choice = ParseScrChoice(text);
//   const std::vector<std::string> argv = ScrArguments(program, *call, choice);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/process/options.h"

namespace cloudplane {

struct ScrCall {
  enum class Kind : std::uint8_t { kSettings, kShow, kPreview };
  Kind kind = Kind::kSettings;
  // The preview window, or the settings dialog's owner (0: none).
  std::uint64_t window = 0;
  bool operator==(const ScrCall&) const = default;
};

std::optional<ScrCall> ParseScrCall(const std::vector<std::string>& args, std::string& error);

// The views, in the dialog's order; the first is the default.
struct ScrView {
  const char* id;
  const char* label;
  std::vector<const char*> arguments;
  bool framed;  // takes a framing (the remastered view)
};
std::span<const ScrView> ScrViews();

// The remastered view's framings, in the dialog's order; the first is the
// default.
struct ScrFraming {
  const char* id;
  const char* label;
  const char* argument;  // nullptr: 4:3, the view's own
};
std::span<const ScrFraming> ScrFramings();

inline constexpr std::uint32_t kScrDefaultSeed = kMapSeed;

struct ScrChoice {
  int view = 0;     // into ScrViews()
  int framing = 0;  // into ScrFramings()
  std::uint32_t seed = kScrDefaultSeed;
  bool operator==(const ScrChoice&) const = default;
};

ScrChoice ParseScrChoice(const std::string& text);
std::string ScrChoiceText(const ScrChoice& choice);
std::string ScrChoicePath();

std::vector<std::string> ScrArguments(const std::string& program, const ScrCall& call, const ScrChoice& choice);

// Whether a program named `path` was started as a screensaver (its name
// ends in .scr, in any case).
bool StartedAsScr(const std::string& path);

}  // namespace cloudplane

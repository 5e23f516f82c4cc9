#include "host/scr/scr_call.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>

#include "host/platform/user_folders.h"

namespace cloudplane {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

template <typename Number>
bool ReadNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [at, problem] = std::from_chars(text.data(), end, value);
  return problem == std::errc() && at == end && !text.empty();
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

}  // namespace

std::optional<ScrCall> ParseScrCall(const std::vector<std::string>& args, std::string& error) {
  if (args.empty()) return ScrCall{};
  const std::string first = Lower(args[0]);
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) {
    error = "a screensaver takes /s, /p HWND or /c, not '" + args[0] + "'";
    return std::nullopt;
  }
  ScrCall call;
  switch (first[1]) {
    case 's':
      call.kind = ScrCall::Kind::kShow;
      break;
    case 'p':
      call.kind = ScrCall::Kind::kPreview;
      break;
    case 'c':
      call.kind = ScrCall::Kind::kSettings;
      break;
    default:
      error = "a screensaver takes /s, /p HWND or /c, not '" + args[0] + "'";
      return std::nullopt;
  }
  // The window after a colon, or as the next argument.
  std::string window;
  std::size_t more = 1;
  if (first.size() > 2) {
    if (first[2] != ':' || call.kind == ScrCall::Kind::kShow) {
      error = "a screensaver takes /s, /p HWND or /c, not '" + args[0] + "'";
      return std::nullopt;
    }
    window = first.substr(3);
  } else if (call.kind != ScrCall::Kind::kShow && args.size() > 1) {
    window = args[1];
    more = 2;
  }
  if (args.size() > more) {
    error = "a screensaver takes one of /s, /p HWND and /c, not '" + args[more] + "' too";
    return std::nullopt;
  }
  if (!window.empty() && !ReadNumber(window, call.window)) {
    error = args[0] + " takes a window's handle, a number, not '" + window + "'";
    return std::nullopt;
  }
  if (call.kind == ScrCall::Kind::kPreview && call.window == 0) {
    error = "/p takes the preview window's handle";
    return std::nullopt;
  }
  return call;
}

std::span<const ScrView> ScrViews() {
  static const std::array<ScrView, 3> kViews{{
      {"endless", "Remastered view, flying on for ever", {"--view", "remaster", "--endless"}, true},
      {"remaster", "Remastered view, the flight again and again", {"--view", "remaster"}, true},
      {"classic", "Exact view: the 320x200 VGA screen", {"--view", "classic"}, false},
  }};
  return kViews;
}

std::span<const ScrFraming> ScrFramings() {
  static const std::array<ScrFraming, 3> kFramings{{
      {"fill", "Filled: the plane over the whole screen", "--fill"},
      {"widescreen", "Widescreen: the band across the whole width", "--widescreen"},
      {"4:3", "4:3, as on the VGA's screen", nullptr},
  }};
  return kFramings;
}

namespace {

// The index of the entry whose id is `id`, if there is one.
template <typename Entry>
std::optional<int> IndexOf(std::span<const Entry> entries, const std::string& id) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return id == entry.id; });
  if (found == entries.end()) return std::nullopt;
  return static_cast<int>(found - entries.begin());
}

}  // namespace

ScrChoice ParseScrChoice(const std::string& text) {
  ScrChoice choice;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = Trimmed(line.substr(equals + 1));
    if (const auto view = IndexOf(ScrViews(), value); key == "view" && view) {
      choice.view = *view;
    } else if (const auto framing = IndexOf(ScrFramings(), value); key == "framing" && framing) {
      choice.framing = *framing;
    } else if (std::uint32_t seed = 0; key == "seed" && ReadNumber(value, seed) && seed <= kMaxSeed) {
      choice.seed = seed;
    }
  }
  return choice;
}

std::string ScrChoiceText(const ScrChoice& choice) {
  return std::string("# cloudplane as a screensaver, as its settings dialog left it\n") +
         "view = " + ScrViews()[static_cast<std::size_t>(choice.view)].id + "\n" +
         "framing = " + ScrFramings()[static_cast<std::size_t>(choice.framing)].id + "\n" +
         "seed = " + std::to_string(choice.seed) + "\n";
}

std::string ScrChoicePath() {
  const std::string folder = SettingsFolder();
  return folder.empty() ? "" : folder + "/cloudplane/screensaver";
}

std::vector<std::string> ScrArguments(const std::string& program, const ScrCall& call, const ScrChoice& choice) {
  std::vector<std::string> argv{program};
  if (call.kind == ScrCall::Kind::kPreview) {
    // Another program's window: a screensaver's, looping by itself.
    argv.insert(argv.end(), {"--window-id", std::to_string(call.window)});
  } else {
    // The window's own remembered settings are left alone.
    argv.insert(argv.end(), {"--fullscreen", "--loop", "--no-settings"});
  }
  const ScrView& view = ScrViews()[static_cast<std::size_t>(choice.view)];
  argv.insert(argv.end(), view.arguments.begin(), view.arguments.end());
  const char* framing = ScrFramings()[static_cast<std::size_t>(choice.framing)].argument;
  if (view.framed && framing != nullptr) argv.emplace_back(framing);
  argv.insert(argv.end(), {"--seed", std::to_string(choice.seed)});
  return argv;
}

bool StartedAsScr(const std::string& path) { return Lower(path).ends_with(".scr"); }

}  // namespace cloudplane

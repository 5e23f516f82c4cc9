#include "host/scr/scr_start.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

#include "host/hosts.h"
#include "host/platform/atomic_file.h"
#include "host/platform/errors.h"
#include "host/platform/settings_dialog.h"
#include "host/platform/user_folders.h"
#include "host/process/exit_codes.h"
#include "host/scr/scr_call.h"

namespace cloudplane {
namespace {

// The saved choice, or the defaults when there is none.
ScrChoice LoadChoice(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return ParseScrChoice(text.str());
}

bool SaveChoice(const std::string& path, const ScrChoice& choice, std::string& error) {
  if (path.empty()) {
    error = "no settings folder to keep the screensaver's settings in";
    return false;
  }
  if (!MakeFolders(path.substr(0, path.find_last_of('/')), error)) {
    error = CannotWrite(path, error);
    return false;
  }
  const std::string text = ScrChoiceText(choice);
  AtomicFile file;
  return file.Open(path, error) && file.Write(text.data(), text.size(), error) && file.Commit(error);
}

int RunSettings(const ScrCall& call, const std::string& path) {
  ScrChoice choice = LoadChoice(path);
  SettingsDialog dialog;
  for (const ScrView& view : ScrViews()) dialog.views.emplace_back(view.label);
  dialog.view = choice.view;
  for (const ScrFraming& framing : ScrFramings()) dialog.framings.emplace_back(framing.label);
  dialog.framing = choice.framing;
  dialog.seed = choice.seed;
  dialog.highestSeed = kMaxSeed;
  dialog.owner = call.window;
  std::string error;
  const std::optional<bool> chosen = AskSettings(dialog, error);
  if (!chosen) {
    PrintError(error);
    return kExitFailure;
  }
  if (!*chosen) return kExitOk;
  choice.view = dialog.view;
  choice.framing = dialog.framing;
  choice.seed = dialog.seed;
  if (!SaveChoice(path, choice, error)) {
    PrintError(error);
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

int RunScr(const std::vector<std::string>& arguments) {
  std::string error;
  const std::optional<ScrCall> call =
      ParseScrCall(std::vector<std::string>(arguments.begin() + 1, arguments.end()), error);
  if (!call) {
    PrintError(error);
    return kExitUsage;
  }
  const std::string path = ScrChoicePath();
  if (call->kind == ScrCall::Kind::kSettings) return RunSettings(*call, path);
  std::vector<std::string> argv = ScrArguments(arguments[0], *call, LoadChoice(path));
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  auto parsed = ParseOptions(static_cast<int>(argv.size()), pointers.data());
  if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
  auto& options = std::get<Options>(parsed);
  // Shown, it covers every monitor, and the first key, click or move of the
  // mouse ends it.
  options.endOnInput = call->kind == ScrCall::Kind::kShow;
  options.everyMonitor = call->kind == ScrCall::Kind::kShow;
  return RunHost(options);
}

}  // namespace cloudplane

// No dialog of the system's own here (settings_dialog.h).
#include "host/platform/settings_dialog.h"

namespace cloudplane {

std::optional<bool> AskSettings(SettingsDialog& /*dialog*/, std::string& error) {
  error = "the screensaver's settings dialog is Windows's; an X screensaver's are its own dialog's";
  return std::nullopt;
}

}  // namespace cloudplane

// The window's rows of the host table (host_row.h): the program's own
// window (the default host, with --scale, --fullscreen and
// --screenshot-dir) and a screensaver's window that another X client owns
// (--window-id, --root), both run by RunWindow (window_host.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/process/host_row.h"

namespace cloudplane {

extern const HostRow kWindowHost;
extern const HostRow kScreensaverHost;

// A window id as X screensavers are given it: decimal, or hexadecimal after
// 0x; nullopt for anything else (and for 0, which names no window).
std::optional<std::uint64_t> ParseWindowId(const std::string& text);

}  // namespace cloudplane

// bios_key_table: writes the page's BIOS key table (bios_keys.js) from the
// program's (machine/bios_keys.h), when the page is built.
//
//   node bios_key_table.js OUT.js
//
// The script defines CloudplaneBiosKeys: `keys`, a Map from each key's
// KeyboardEvent.code to its keystrokes alone and with Shift, Ctrl and Alt
// (scan code high, character low; 0 where the BIOS queues nothing) and the
// lock key that swaps the first two ('caps', 'num' or ''); and the
// keystrokes the hosts type for the user (enter, escape, space). Built with
// emscripten for node, which gives it the real file system.
#include <cstdio>
#include <exception>
#include <string>

#include "machine/bios_keys.h"

namespace {

std::string Hex(std::uint16_t keystroke) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", keystroke);
  return text;
}

const char* LockName(cloudplane::BiosLock lock) {
  switch (lock) {
    case cloudplane::BiosLock::kCaps:
      return "caps";
    case cloudplane::BiosLock::kNum:
      return "num";
    case cloudplane::BiosLock::kNone:
      break;
  }
  return "";
}

std::string Script() {
  using namespace cloudplane;
  std::string script =
      "// The BIOS key table, written by the build from the program's (machine/bios_keys.h): do not edit.\n"
      "var CloudplaneBiosKeys = (function () {\n"
      "  'use strict';\n"
      "  return Object.freeze({\n"
      "    keys: new Map([\n";
  for (const BiosKey& key : BiosKeys()) {
    script += std::string("      ['") + key.code + "', { plain: " + Hex(key.plain) + ", shift: " + Hex(key.shift) +
              ", ctrl: " + Hex(key.ctrl) + ", alt: " + Hex(key.alt) + ", lock: '" + LockName(key.lock) + "' }],\n";
  }
  script += "    ]),\n";
  script += "    enter: " + Hex(kEnterKeystroke) + ",\n";
  script += "    escape: " + Hex(kEscapeKeystroke) + ",\n";
  script += "    space: " + Hex(kSpaceKeystroke) + ",\n";
  script += "  });\n})();\n";
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bios_key_table OUT.js\n");
    return 2;
  }
  std::string script;
  try {
    script = Script();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bios_key_table: %s\n", error.what());
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(script.data(), 1, script.size(), out) == script.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}

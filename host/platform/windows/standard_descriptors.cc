#include "host/platform/standard_descriptors.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

namespace cloudplane {
namespace {

UINT savedCodePage = 0;

void RestoreConsoleCodePage() { SetConsoleOutputCP(savedCodePage); }

}  // namespace

void KeepStandardDescriptorsTaken() {
  for (int fd = 0; fd <= 2; ++fd) {
    // A descriptor with no handle behind it (-1, or -2 for no console).
    if (_get_osfhandle(fd) < 0) {
      const int null = _open("NUL", _O_RDONLY | _O_BINARY);
      if (null >= 0 && null != fd) {
        _dup2(null, fd);
        _close(null);
      }
    }
    // Bytes as written: no CR added before LF (the run-time error report
    // ends in CR LF already, raw video is binary), none taken out on input.
    _setmode(fd, _O_BINARY);
  }
  // File names in messages are UTF-8; the console shows them as such while
  // the program runs, and gets its own code page back at the end.
  const UINT codePage = GetConsoleOutputCP();
  if (codePage != 0 && codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != 0) {
    savedCodePage = codePage;
    std::atexit(RestoreConsoleCodePage);
  }
}

}  // namespace cloudplane

// KeepStandardDescriptorsTaken: call first in main().
//
// A standard descriptor (0, 1 or 2) that the process was started without is
// filled with /dev/null opened for reading only. Nothing the program opens
// later can land on it and receive the keyboard poll, the raw video or the
// error lines meant for the missing stream, and writes to it still fail
// (EBADF) as they would on the closed descriptor.
//
// On Windows (NUL there) the three are also put in binary mode, so bytes go
// out as written, the same as on Linux (no CR added before LF), and
// a console shows the output as UTF-8 while the process runs.
#pragma once

namespace cloudplane {

void KeepStandardDescriptorsTaken();

}  // namespace cloudplane

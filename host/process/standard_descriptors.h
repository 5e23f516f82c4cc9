// KeepStandardDescriptorsTaken: call first in main().
//
// A standard descriptor (0, 1 or 2) that the process was started without is
// filled with /dev/null opened for reading only. Nothing the program opens
// later can land on it and receive the keyboard poll, the raw video or the
// error lines meant for the missing stream, and writes to it still fail
// (EBADF) as they would on the closed descriptor.
#pragma once

namespace cloudplane {

void KeepStandardDescriptorsTaken();

}  // namespace cloudplane

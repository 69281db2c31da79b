#pragma once

#include <ctime>

#include "pc/dos/file_system.h"

namespace pc::dos {

// Host modification times in local time, held to the range a directory entry
// can hold (1980-01-01 to 2107-12-31) and to its two-second steps.
FileStamp StampFromHostTime(std::time_t time);
std::time_t HostTimeFromStamp(FileStamp stamp);

}  // namespace pc::dos

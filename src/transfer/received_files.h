#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "pc/dos/file_system.h"

namespace transfer {

// A file the transfer program left in the work directory, as the walk found
// it: the 8.3 name DOS showed then (the name the file is listed and filed
// under) and the host file itself, which later renames, aliases recomputed
// by other files coming and going, cannot make it name something else.
struct ReceivedFile {
  std::string name;
  std::string hostPath;
  int32_t size = 0;
};

// The ordinary and read-only files of the work directory, in the order DOS
// returns them, each tied to its host file at once. A name DOS cannot map to
// a host file is left out; the next start-up keeps it for the SysOp.
std::deque<ReceivedFile> ReceivedFiles(pc::dos::FileSystem& files, std::string_view workDirectory);

}  // namespace transfer

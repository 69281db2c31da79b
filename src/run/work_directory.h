#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/file_system.h"

namespace run {

// The node's scratch directory: doorDirectory + "TDLTR" + the node number as
// at least two digits + ".WRK".
std::string WorkDirectoryFor(std::string_view doorDirectory, uint8_t nodeNumber);

// Deletes every normal file (no hidden, system or directory attribute) in the
// directory; the directory stays. Files that will not go are left.
void DeleteNormalFiles(pc::dos::FileSystem& files, std::string_view directory);

// Creates the directory, or, when it cannot be made (as a rule because an
// earlier run left it), empties it of its normal files.
void PrepareWorkDirectory(pc::dos::FileSystem& files, std::string_view directory);

}  // namespace run

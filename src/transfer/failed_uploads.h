#pragma once

#include <string>
#include <string_view>

#include "pc/dos/file_system.h"

namespace transfer {

// The folder of the door's directory where uploads that failed the SysOp's
// test are kept for the SysOp to look at.
inline constexpr std::string_view kFailedFolder = "FAILED";

// Moves the file at `source` (named `name`) into the FAILED folder of
// doorDirectory, made when it is not there, under its own name, or when that is
// taken the first free one of NAME1.EXT, NAME2.EXT ... (the name cut to
// keep to 8 characters): a file already there is never replaced. The DOS
// path it was moved to, or empty when it could not be moved.
std::string MoveToFailedFolder(pc::dos::FileSystem& files, std::string_view doorDirectory,
                               std::string_view source, std::string_view name);

// The n-th other name for a taken one: n = 0 is the name itself.
std::string NumberedName(std::string_view name, int n);

}  // namespace transfer

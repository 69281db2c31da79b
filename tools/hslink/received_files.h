#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hslink {

// A name fit for the upload directory from the name the caller's program
// sent: its last component after any "/", "\" or drive colon, without control
// bytes, leading dots or blanks, trailing blanks; "UPLOAD" when nothing is left.
std::string SafeUploadName(std::string_view sentName);

struct Placement {
  std::vector<std::string> placed;   // names now in the upload directory
  std::vector<std::string> refused;  // "NAME: why", each file removed
};

// Moves every regular file below `staging` (where the receiver wrote what
// came in, subdirectories and all) into `uploadDirectory` under its safe name.
// A name that an entry of the upload directory already has, in any case, is
// refused: nothing there is replaced. Placed files get ordinary permissions,
// whatever mode the sender asked for.
Placement PlaceReceivedFiles(const std::filesystem::path& staging,
                             const std::filesystem::path& uploadDirectory);

}  // namespace hslink

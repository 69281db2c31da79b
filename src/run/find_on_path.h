#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace run {

// Looks for a file by name: as given (relative to the current directory or
// with its own drive and path), then, on DOS 3 and later, in the door's own
// directory (a path ending in a backslash), then in each PATH directory in
// order. The path that named an existing file, or nothing.
std::optional<std::string> FindOnPath(pc::Machine& machine, std::string_view name,
                                      std::string_view doorDirectory);

// Every path FindOnPath looks at for the name, in its order.
std::vector<std::string> PlacesLookedAt(pc::Machine& machine, std::string_view name,
                                        std::string_view doorDirectory);

}  // namespace run

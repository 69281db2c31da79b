#pragma once

#include <cstdint>
#include <optional>

namespace bbs {

// A BBS-file step that ends the door says so by returning the abort reason
// the run must raise with AbortDoor; empty means carry on.
using AbortRequest = std::optional<uint8_t>;

}  // namespace bbs

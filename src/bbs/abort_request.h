#pragma once

#include <cstdint>
#include <optional>

#include "term/abort_reason.h"

namespace bbs {

// A BBS-file step that ends the door says so by returning the abort reason
// the run must raise with AbortDoor; empty means carry on.
using AbortRequest = std::optional<term::AbortReason>;

}  // namespace bbs

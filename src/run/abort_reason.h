#pragma once

#include <cstdint>
#include <string_view>

#include "term/abort_reason.h"

namespace run {

using term::AbortReason;
using enum term::AbortReason;

// What the local screen and the door log get for one reason. The log line is
// the text after the error marker; empty when the reason logs nothing.
struct AbortMessages {
  bool bell = false;
  std::string_view localLine;
  std::string_view logLine;
};

// The messages of a reason; a number the door never raises has none.
AbortMessages MessagesFor(uint8_t reason);

}  // namespace run

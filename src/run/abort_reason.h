#pragma once

#include <cstdint>
#include <string_view>

#include "term/abort_reason.h"

namespace run {

using term::AbortReason;
using enum term::AbortReason;

// What a reason does beyond its messages, as bits.
enum AbortAction : uint8_t {
  kNoAction = 0,
  kEndsAtOnce = 0x01,         // before the log is known: exit code 2, no closing
  kSentToCaller = 0x02,       // the local line also goes to the caller, as a line
  kWithErrorNumber = 0x04,    // the toolkit's error number follows both lines
  kHangsUp = 0x08,            // sets HangUpOnClose
  kCallerGone = 0x10,         // sets CarrierLost; the wait hook stops reacting
  kShowsSysOpRequest = 0x20,  // sets SendBackWithMessage; the caller sees the request
};

// Everything the door does for one reason: the local screen and the door log
// get the lines (the log line is the text after the error marker; empty when
// the reason logs nothing), then the actions are done.
struct AbortRow {
  AbortReason reason;
  bool bell = false;
  std::string_view localLine;
  std::string_view logLine;
  uint8_t actions = kNoAction;

  bool Does(AbortAction action) const { return (actions & action) != 0; }
};

// The row of a reason; a number the door never raises has an empty one.
AbortRow AbortRowFor(AbortReason reason);

}  // namespace run

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace term {

// The numbered ways of leaving the door early, with what each one shows, logs
// and does. They live with the caller's terminal, the lowest floor that raises
// one, so that every floor that raises or carries out a reason sees the same
// table. The numbers are the door's own: SysOps know them.
enum class AbortReason : uint8_t {
  kDropFileUnreadable = 1,
  kFileAreasUnreadable = 2,
  kDownloadListingFailed = 3,
  kTransferProgramMissing = 4,
  kConfigUnreadable = 5,
  kPortOpenFailed = 6,
  kKeyboardInactivity = 7,
  kFlowControlFailed = 8,
  kSysOpAbort = 9,
  kCarrierLost = 10,
  kSentBackWithMessage = 12,
  kSentBackWithoutMessage = 13,
  kLocalAnsiFailed = 14,
  kEventsUnreadable = 15,
  kDirectoryListingFailed = 16,
};
// term::kCarrierLost and the like name the reasons where they are raised.
using enum AbortReason;

inline constexpr uint8_t ReasonNumber(AbortReason reason) {
  return static_cast<uint8_t>(reason);
}

// A step below the run that ends the door says so by returning the reason the
// run must raise with AbortDoor; empty means carry on.
using AbortRequest = std::optional<AbortReason>;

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

}  // namespace term

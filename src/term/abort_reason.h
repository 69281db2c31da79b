#pragma once

#include <cstdint>

namespace term {

// The numbered ways of leaving the door early. They live with the caller's
// terminal, the lowest floor that raises one; the run owns their messages and
// what each does besides. The numbers are the door's own: SysOps know them.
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

}  // namespace term

#pragma once

#include <cstdint>

namespace term {

// The numbered ways of leaving the door early. They live with the caller's
// terminal, the lowest floor that raises one; the run owns their messages.
enum AbortReason : uint8_t {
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

}  // namespace term

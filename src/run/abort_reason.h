#pragma once

#include <cstdint>
#include <string_view>

namespace run {

// The numbered ways of leaving the door early.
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

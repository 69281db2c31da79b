/*
 * Holds a constant table of the messages and action bits for the abort reasons, and looks a reason
 * up in it. Rows that give no actions take kNoAction from AbortRow's default. The local line and
 * the log line are separate texts that can differ in more than the leading blanks, so a change to
 * one does not reach the other.
 */
#include "term/abort_reason.h"

#include <array>

namespace term {
namespace {

// The texts are the door's own, spelling and blanks included: the BBS's
// SysOps search their logs for them.
constexpr std::array<AbortRow, 15> kReasons{{
    {kDropFileUnreadable, true, "Unable to read door data file!  Aborting!!!", "", kEndsAtOnce},
    {kFileAreasUnreadable, true, "Unable to read file area data file!  Aborting!!!",
     "  Unable to read file area data file!  Aborting!!!"},
    {kDownloadListingFailed, true, "An error occurred creating the download listing!  Aborting!!!",
     "  An error occurred creating the download listing!  Aborting!!!"},
    {kTransferProgramMissing, true, "Can't find HSLINK.EXE on the PATH.  Aborting!!!",
     "  Can't find HSLINK.EXE on the PATH!  Aborting!!!"},
    {kConfigUnreadable, true, "Unable to read door configuration file!  Aborting!!!",
     "  Unable to read door configuration file!  Aborting!!!"},
    {kPortOpenFailed, true, "Failed to initialize Comm Port!  Aborting!!!",
     "  Failed to initialize Comm Port!  Aborting!!!"},
    {kKeyboardInactivity, false, "Keyboard inactivity timout exceeded.  Aborting!!!",
     "  Keyboard inactivity timout exceeded.  Aborting!!!", kSentToCaller | kHangsUp},
    {kFlowControlFailed, true, "An error occurred seting flow control.  Aborting!!!",
     "  An error occurred seting flow control.  Aborting!!!"},
    {kSysOpAbort, false, "User Abort.  Aborting!!!", "  User Abort.  Aborting!!!"},
    {kCarrierLost, false, "Lost Carrier!  Aborting!!!", "  Lost Carrier!  Aborting!!!",
     kCallerGone},
    {kSentBackWithMessage, false, "Twitting user back to BBS w/ Message!",
     "  Twitting user back to BBS w/ Message!", kShowsSysOpRequest},
    {kSentBackWithoutMessage, false, "Twitting user back to BBS w/o Message!",
     "  Twitting user back to BBS w/o Message!"},
    {kLocalAnsiFailed, true, "Failed to initialize Local ANSI emulator: ",
     "  Failed to initialize Local ANSI emulator: ", kWithErrorNumber},
    {kEventsUnreadable, true, "Unable to read Spitfire Events file.  Aborting!",
     "  Unable to read Spitfire Events file.  Aborting!"},
    {kDirectoryListingFailed, true, "Unable to create file directory listing.  Aborting!",
     "  Unable to create file directory lisitng.  Aborting!"},
}};

}  // namespace

// The row is returned as a copy, but its texts are views of string literals, so they stay valid
// for the whole run.
AbortRow AbortRowFor(AbortReason reason) {
  // Searched by reason, not indexed by number, because the numbers skip 11: reason 12 sits at
  // index 10.
  for (const AbortRow& row : kReasons) {
    if (row.reason == reason) return row;
  }
  // A number without a row, such as 11, comes back with no bell, empty lines and no actions, so
  // callers need no separate check for a failed lookup.
  return {reason, false, "", "", kNoAction};
}

}  // namespace term

/*
 * Keeps watch while the door waits on the caller: whether the line still holds, what the SysOp
 * presses, and how long the caller has been silent. IdleCheck is the centre; it hands local keys
 * to DispatchConsoleKey and the warning points to InactivityWarning, and its true result ends the
 * pending wait. The caller's remaining time lives in state_.TimeLeftTimer, which is changed by
 * restarting it with a new count. That timer is apart from the terminal's InactivityTimer, and
 * IdleCheck acts on the second alone.
 */
#include "run/door.h"

#include "term/abort_reason.h"
#include "term/key_code.h"
#include "term/palette.h"

namespace run {
namespace {

constexpr int32_t kFiveMinutes = 300;
constexpr int32_t kOneMinute = 60;

struct WarningText {
  int secondsLeft;
  std::string_view amount;
  std::string_view rest;
};

// In each row amount and rest add up to 37 characters, so a later warning written over an earlier
// one on the same line leaves nothing of it behind.
constexpr WarningText kWarnings[] = {
    {120, "2", " more minutes to enter a keystroke! "},
    {60, "1", " more minute to enter a keystroke!  "},
    {30, "30", " more seconds to enter a keystroke!"},
};

// The warning given with secondsLeft of inactivity time left, or null.
const WarningText* WarningAt(int secondsLeft) {
  for (const WarningText& warning : kWarnings) {
    // The match is exact: with 119 seconds left there is no warning until 60.
    if (warning.secondsLeft == secondsLeft) return &warning;
  }
  return nullptr;
}

}  // namespace

uint32_t Door::Now() const {
  return machine_.clock().Ticks();
}

bool Door::TimeIsUp() {
  return state_.TimeLeftTimer.Expired(Now());
}

uint32_t Door::MinutesLeft() {
  // Whole minutes, rounded down: 119 seconds give 1, and 59 give 0.
  return static_cast<uint32_t>(state_.TimeLeftTimer.RemainingSeconds(Now())) / 60;
}

void Door::GiveFiveMinutes() {
  int32_t left = state_.TimeLeftTimer.RemainingSeconds(Now());
  state_.TimeLeftTimer.StartSeconds(Now(), left + kFiveMinutes);
}

void Door::TakeTime() {
  int32_t left = state_.TimeLeftTimer.RemainingSeconds(Now());
  // Both tests are strict, so a key press never takes the last of the time: 301 seconds become 1,
  // 300 become 240, and 60 or less stay as they are.
  if (left > kFiveMinutes) {
    state_.TimeLeftTimer.StartSeconds(Now(), left - kFiveMinutes);
  } else if (left > kOneMinute) {
    state_.TimeLeftTimer.StartSeconds(Now(), left - kOneMinute);
  }
}

void Door::InactivityWarning(int secondsLeft) {
  const WarningText* warning = WarningAt(secondsLeft);
  if (warning == nullptr) return;
  term::Terminal& caller = terminal();
  std::string message =
      caller.AnsiEnabled
          ? term::BrightWhite() + "     You have " + term::BlinkingYellow() +
                std::string(warning->amount) + term::BrightWhite() + std::string(warning->rest)
          : "     You have " + std::string(warning->amount) + std::string(warning->rest);
  if (secondsLeft == 120) caller.SendLine("\r");
  for (int bell = 0; bell < 3; ++bell) {
    caller.SendText("\a");
    machine_.Delay(500);
  }
  // The bare return leaves the cursor on the same line for the next warning; only the first and
  // the last also send a line end.
  caller.SendText(message + "\r");
  machine_.Delay(500);
  if (secondsLeft == 30) caller.SendLine("\r");
}

void Door::DispatchConsoleKey(uint8_t key, bool& endWait) {
  switch (key) {
    case term::kKeyEsc:
      // No break follows, here or at F9 and F10, because AbortDoor is counted on not to return;
      // otherwise Esc would run on into TakeTime.
      AbortDoor(term::kSysOpAbort);
    case term::kKeyF6:
      TakeTime();
      return;
    case term::kKeyF7:
      GiveFiveMinutes();
      return;
    case term::kKeyF9:
      AbortDoor(term::kSentBackWithMessage);
    case term::kKeyF10:
      AbortDoor(term::kSentBackWithoutMessage);
    case term::kKeyF1:
      // Without a console floor F1 and F3 count as ordinary keys. With one, help leaves the read
      // pending, while chat ends it.
      if (floors_.console) {
        floors_.console->SysOpHelp();
        return;
      }
      break;
    case term::kKeyF3:
      if (floors_.console) {
        floors_.console->SysOpChat();
        endWait = true;
        return;
      }
      break;
    default:
      break;
  }
  // Any other key answers the pending read as if the caller had typed it.
  endWait = true;
}

bool Door::IdleCheck() {
  if (!lineWatched_) return false;
  // Once the door is ending, a lost carrier only ends the wait, so that AbortDoor is not entered a
  // second time.
  if (ending_) return !CarrierPresent();
  if (!CarrierPresent()) AbortDoor(term::kCarrierLost);
  if (floors_.console && floors_.console->Busy()) return false;
  bool endWait = false;
  term::Terminal& caller = terminal();
  // Never waits here for a key: a dropped one must not hold up the line's wait.
  if (const std::optional<uint8_t> key = caller.PollLocalKey()) {
    // Stored before the dispatch, so that the key is in place when endWait releases the read.
    caller.sharedKey = *key;
    DispatchConsoleKey(*key, endWait);
  }
  // A warning sends to the caller, which may wait on the line and so come back
  // here while the same warning point still stands.
  if (!warning_) {
    int32_t left = caller.InactivityTimer.RemainingSeconds(Now());
    if (WarningAt(left) != nullptr) {
      warning_ = true;
      InactivityWarning(left);
      warning_ = false;
    }
  }
  if (caller.InactivityTimer.Expired(Now())) AbortDoor(term::kKeyboardInactivity);
  return endWait;
}

}  // namespace run

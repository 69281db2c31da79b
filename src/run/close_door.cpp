/*
 * Ends the run, by CloseDoor(false) in the ordinary case and by AbortDoor after a failure.
 * AbortDoor reports the reason, turns its actions into flags in the DoorState and goes on into
 * CloseDoor(true), unless the reason ends the program at once. CloseDoor reads those flags, files
 * an unfinished transfer, clears the door's temporary files, writes the drop file back and
 * finishes the log, then ends the program. Neither method returns to its caller.
 */
#include <utility>

#include "format/number_picture.h"
#include "run/abort_reason_places.h"
#include "run/clock_time_text.h"
#include "run/door.h"
#include "run/version.h"
#include "run/work_directory.h"
#include "term/abort_reason.h"
#include "term/palette.h"

namespace run {

void Door::AbortDoor(term::AbortReason reason) {
  // From here on no wait may start another end: closing is entered once.
  ending_ = true;
  const term::AbortRow row = term::AbortRowFor(reason);
  term::Terminal& caller = terminal();
  std::string localLine(row.localLine);
  std::string logLine(row.logLine);
  if (row.Does(term::kWithErrorNumber)) {
    localLine += format::NumberText(state_.localAnsiError);
    logLine += format::NumberText(state_.localAnsiError);
  }
  if (row.bell) caller.WriteLocalText("\a");
  if (row.Does(term::kSentToCaller)) {
    caller.SendLine(localLine);
  } else if (!localLine.empty()) {
    caller.WriteLocalLine(localLine);
  }
  // The screen that shows it is gone when the door has ended; the SysOp
  // there also needs the host place the door looked at.
  if (!localLine.empty()) {
    machine_.AddEndNotice(localLine + AbortPlaceText(reason, state_, machine_));
    std::string hint = AbortHintText(reason, state_);
    if (!hint.empty()) machine_.AddEndNotice(hint);
  }
  // The notices are handed over before this, because the program ends here with code 2: no log
  // line, no clean-up and no drop file write-back follow.
  if (row.Does(term::kEndsAtOnce)) machine_.Terminate(2);
  if (!logLine.empty()) LogLine(bbs::kErrorMarker, logLine);
  if (row.Does(term::kHangsUp)) state_.HangUpOnClose = true;
  if (row.Does(term::kCallerGone)) {
    state_.CarrierLost = true;
    // The driver's waits now call a hook that does nothing.
    lineWatched_ = false;
  }
  if (row.Does(term::kShowsSysOpRequest)) {
    // CloseDoor sends the request itself only when not aborting, so the caller gets it once, from
    // here.
    state_.SendBackWithMessage = true;
    caller.SendLine("");
    SendSysOpRequest();
  }
  CloseDoor(true);
}

void Door::SendSysOpRequest() {
  term::Terminal& caller = terminal();
  const std::string& firstName = state_.CallerRecord.firstName;
  const std::string& bbsName = state_.DoorConfig.BbsName;
  if (caller.AnsiEnabled) {
    caller.SendLine("     " + term::Yellow() + firstName + term::BrightWhite() +
                    ", the SysOp has requested that you return to");
    caller.SendLine("     " + term::LightGreen() + bbsName + term::BrightWhite() +
                    ".  Thank you for your understanding!");
  } else {
    caller.SendLine("     " + firstName + ", the SysOp has requested that you return to");
    caller.SendLine("     " + bbsName + ".  Thank you for your understanding!");
  }
}

void Door::SendClosingLines() {
  term::Terminal& caller = terminal();
  const std::string& bbsName = state_.DoorConfig.BbsName;
  caller.SendLine("");
  caller.SendLine("");
  if (state_.HangUpOnClose) {
    caller.SendLine(caller.AnsiEnabled
                        ? term::BrightWhite() + "     Closing door, please hang up now! "
                        : "     Closing door, please hang up now!");
  } else if (caller.AnsiEnabled) {
    caller.SendLine(term::BrightWhite() + "     Closing door, returning to " + term::LightGreen() +
                    bbsName + term::BrightWhite() + ".");
    caller.SendLine(term::BlinkingYellow() + "     One moment please...." + term::BrightWhite());
  } else {
    caller.SendLine("     Closing door, returning to " + bbsName + ".");
    caller.SendLine("     One moment please....");
  }
}

void Door::CloseDoor(bool aborting) {
  DoorState& s = state_;
  // Set again for closes that do not come through AbortDoor.
  ending_ = true;
  // An abort has already given its messages, so the farewell is left out.
  if (!aborting) {
    if (s.SendBackWithMessage) {
      terminal().SendLine("");
      SendSysOpRequest();
    }
    SendClosingLines();
    terminal().DisposeLocalInterpreter();
  }
  // A transfer the close cut short files what it received first, so that the
  // caller's uploads are placed and counted in the write-back below.
  if (s.finishTransfer) std::exchange(s.finishTransfer, nullptr)();
  // A directory the door has not taken over keeps its files. The clean-up comes after the transfer
  // hook, which may still need them.
  if (s.workDirectoryTakenOver) DeleteNormalFiles(machine_.files(), s.WorkDirectory);
  machine_.files().Delete(SendListFor(s.DoorDirectory, s.CallerRecord.nodeNumber));
  // The write-back receives the log, so it runs ahead of the closing line and what it logs stands
  // before it.
  bbs::WriteBackDropFile(machine_.files(), s.CallerRecord, s.dropFile, s.doorLog);
  std::string program = std::string(kProgramName) + std::string(kVersionTag);
  s.doorLog.WriteLogLine(program + " closed at " + ClockTimeText(machine_.clock()));
  if (s.HangUpOnClose) {
    s.doorLog.WriteLogLine(s.CallerRecord.fullName + " logged off via " + program);
  }
  // Local mode has no port to close.
  if (!terminal().LocalMode) ClosePort();
  // An exit code of 1 marks an abort and 0 an ordinary end; 2 belongs to the reasons that end at
  // once.
  machine_.Terminate(aborting ? 1 : 0);
}

}  // namespace run

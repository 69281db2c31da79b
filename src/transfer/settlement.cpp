/*
 * Turns a clean transfer into credit, counters, log lines and a statistics screen, then readies
 * the state for the next one. SettleTransfer works out the credit once and passes the same figure
 * to the counters, the log, the timer and the screen. The queues and upload totals in the shared
 * state feed this work, so they are cleared only after their last reader is done. SettleQuietly
 * takes the counting and logging steps alone, with a credit of 0.
 */
#include "transfer/settlement.h"

#include <string>

#include "format/path_text.h"
#include "format/text.h"
#include "queues/queue_entries.h"
#include "queues/transfer_estimate.h"
#include "term/palette.h"
#include "transfer/caller_key.h"
#include "transfer/clamped_sum.h"

namespace transfer {

Settlement::Settlement(run::DoorServices& host, run::DoorState& state, pc::Machine& machine)
    : host_(host), state_(state), machine_(machine) {}

void Settlement::SettleTransfer() {
  // UploadCredit only ever raises this flag, so it is lowered here; otherwise an earlier
  // transfer's adjustment would show up in this one's log and statistics.
  state_.creditAdjustedForEvent = false;
  if (state_.transferSucceeded) {
    int32_t credit = UploadCredit();
    CountTransfer(credit);
    LogTransfer(credit);
    format::CountdownTimer& timeLeft = state_.TimeLeftTimer;
    // The timer restarts from now with what was left plus the credit. A negative credit shortens
    // it, which the expiry check at the end may catch.
    timeLeft.StartSeconds(Now(), ClampedSum(timeLeft.RemainingSeconds(Now()), credit));
    ShowStatistics(credit);
    if (!state_.HangUpOnClose) WaitForKey();
  }
  queues::ClearQueues(state_.DownloadQueue, state_.UploadQueue);
  state_.uploadedFiles = 0;
  state_.uploadedBytes = 0;
  if (state_.TimeLeftTimer.Expired(Now())) host_.CloseDoor(false);
}

// Adds to the totals without clearing the queues or the upload counts, so it must run at most once
// for a transfer.
void Settlement::SettleQuietly() {
  if (!state_.transferSucceeded) return;
  CountTransfer(0);
  LogTransfer(0);
}

int32_t Settlement::UploadCredit() {
  double seconds = static_cast<double>(queues::EstimateTransferSeconds(state_.uploadedBytes,
                                                                       state_.charsPerSecond)) *
                   state_.NodeRecord.uploadCreditFactor;
  int32_t credit = TruncatedToInt32(seconds);
  const bbs::EventSchedule& events = state_.eventSchedule;
  if (events.eventPending) {
    // The caller's time must end no later than the event, even if that takes
    // time away.
    int32_t room = ClampedSum(events.eventCountdown.RemainingSeconds(Now()),
                              -int64_t{state_.TimeLeftTimer.RemainingSeconds(Now())});
    if (room < credit) {
      state_.creditAdjustedForEvent = true;
      credit = room;
    }
  }
  return credit;
}

void Settlement::CountTransfer(int32_t credit) {
  bbs::CallerRecord& record = state_.CallerRecord;
  const queues::DownloadQueue& downloads = state_.DownloadQueue;
  record.totalUploads = static_cast<int16_t>(record.totalUploads + state_.uploadedFiles);
  if (!state_.DoorConfig.FreeDownloads) {
    record.totalDownloads = static_cast<int16_t>(record.totalDownloads + downloads.count);
    // The queue's figure replaces the day's count, while the other download figures are added on.
    record.downloadsToday = downloads.downloadsCountedToday;
    // A kilobyte is 1000 bytes here and each transfer drops its remainder: 2,999 queued bytes add
    // 2.
    record.totalDownloadKilobytes =
        ClampedSum(record.totalDownloadKilobytes, downloads.queuedBytes / 1000);
    record.downloadBytesToday = ClampedSum(record.downloadBytesToday, downloads.queuedBytes);
  }
  record.totalUploadKilobytes =
      ClampedSum(record.totalUploadKilobytes, state_.uploadedBytes / 1000);
  record.timeCreditSeconds = ClampedSum(record.timeCreditSeconds, credit);
}

void Settlement::LogTransfer(int32_t credit) {
  bbs::DoorLog& log = state_.doorLog;
  // Whole minutes decide: a credit of 59 seconds, or a negative one, leaves no credit line and no
  // event note.
  if (credit / 60 > 0) {
    log.WriteLogLine(bbs::kEventMarker, "  " + state_.CallerRecord.firstName +
                                            " was given an upload time credit of " +
                                            std::to_string(credit / 60) + " minutes.");
    if (state_.creditAdjustedForEvent) {
      log.WriteLogLine(bbs::kEventMarker, "  Time credit was adjusted for upcoming event!");
    }
  }
  // The door cannot tell which files the transfer program really sent.
  const queues::DownloadQueue& downloads = state_.DownloadQueue;
  // Both bounds are tested so that a count larger than the list cannot index past its end.
  for (int16_t i = 0; i < downloads.count && static_cast<size_t>(i) < downloads.paths.size(); ++i) {
    log.WriteLogLine(
        bbs::kDownloadMarker,
        " Downloaded " + format::FileNamePart(downloads.paths[static_cast<size_t>(i)]));
  }
}

void Settlement::ShowStatistics(int32_t credit) {
  term::Terminal& caller = state_.terminal;
  const bool ansi = caller.AnsiEnabled;
  const std::string white = ansi ? term::BrightWhite() : "";
  const std::string yellow = ansi ? term::Yellow() : "";
  auto line = [&](std::string_view label, const std::string& rest) {
    caller.SendLine(white + std::string(label) + yellow + rest);
  };
  constexpr std::string_view kTitle = "Tandrel File Transfer Statistics";
  caller.SendLine(ansi ? format::CenterText(term::LightGreen() + std::string(kTitle), 91)
                       : format::CenterText(kTitle, 79));
  caller.SendLine("");
  line("     Files Uploaded........:  ", std::to_string(state_.uploadedFiles));
  line("     Files Downloaded......:  ", std::to_string(state_.DownloadQueue.count));
  int32_t seconds = state_.transferSeconds;
  line("     File Transfer Time....:  ", std::to_string(seconds / 60) + white + " min. " + yellow +
                                             std::to_string(seconds % 60) + white +
                                             " sec. approx.");
  line("     Transfer Time Credit..:  ", std::to_string(credit / 60) + white + " minutes");
  if (state_.creditAdjustedForEvent) {
    caller.SendLine((ansi ? term::LightRed() : "") +
                    "     Transfer Time Credit Adjusted for upcoming event!");
  }
  caller.SendLine("");
  caller.SendText((ansi ? term::BlinkingYellow() : "") + "     Press any key to continue....\r");
}

void Settlement::WaitForKey() {
  term::Terminal& caller = state_.terminal;
  ReadTransferKey(caller, host_);
  caller.SendLine(caller.AnsiEnabled ? term::BrightWhite() : "");
}

}  // namespace transfer

#include <algorithm>
#include <limits>
#include <optional>

#include "bbs/drop_file.h"
#include "bbs/event_schedule.h"
#include "bbs/name_lists.h"
#include "bbs/node_records.h"
#include "format/number_picture.h"
#include "format/path_text.h"
#include "format/text.h"
#include "run/clock_time_text.h"
#include "run/door.h"
#include "run/version.h"
#include "run/work_directory.h"
#include "term/abort_reason.h"

namespace run {
namespace {

constexpr size_t kDirectoryLength = 67;

// The directory of the program file, ending in a backslash.
std::string DirectoryOfProgram(pc::Machine& machine) {
  auto full = machine.files().FullPath(machine.programPath());
  const std::string& path = full.ok() ? full.value : machine.programPath();
  size_t separator = path.find_last_of("\\/:");
  std::string directory = separator == std::string::npos ? "" : path.substr(0, separator + 1);
  return format::CutText(directory, kDirectoryLength);
}

// minutesLeft comes from the drop file: a negative count is no time, and a
// huge one cannot overflow the seconds (the timer holds at most a day).
int32_t SecondsOf(int32_t minutesLeft) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max() / 60;
  return std::clamp(minutesLeft, 0, kLargest) * 60;
}

}  // namespace

void Door::LogLine(std::string_view marker, std::string_view text) {
  state_.doorLog.WriteLogLine(marker, text);
}

void Door::StartDoor() {
  DoorState& s = state_;
  std::string dropDirectory = DropFileDirectory(s.CommandLine);
  if (bbs::LoadDropFile(machine_.files(), dropDirectory, s.CallerRecord, s.dropFile) !=
      bbs::kDropFileLoaded) {
    AbortDoor(term::kDropFileUnreadable);
  }
  CloseOnEndingSignals();
  const bbs::CallerRecord& caller = s.CallerRecord;
  terminal().LocalMode = s.CommandLine.SwitchPresent("/L") || ConnectSpeed() == 0;
  s.DebugMode = s.CommandLine.SwitchPresent("/DEBUG");
  SetStartValues();

  s.DoorDirectory = DirectoryOfProgram(machine_);
  s.WorkDirectory = WorkDirectoryFor(s.DoorDirectory, caller.nodeNumber);
  PrepareWorkDirectory(machine_.files(), s.WorkDirectory);

  std::string configName = ConfigFileNameFrom(s.CommandLine.SwitchValue("/C"));
  if (!ReadDoorConfig(machine_, configName, s.DoorDirectory, s.DoorConfig)) {
    AbortDoor(term::kConfigUnreadable);
  }
  terminal().NoBeep = s.DoorConfig.NoBeep;
  s.doorLog.logFilePath = bbs::DoorLogFileFor(s.DoorConfig.LogFileName, caller.bbsDirectory);
  s.doorLog.DebugMode = s.DebugMode;

  s.doorLog.WriteLogLine(caller.firstName + " opened " + std::string(kProgramName) +
                         std::string(kVersionTag) + " at " + ClockTimeText(machine_.clock()));
  s.doorLog.WriteDebugLine("  MaxDownloads Per Day = " +
                           format::NumberText(caller.maxDownloadsPerDay));
  s.doorLog.WriteDebugLine("  Downloads Today = " + format::NumberText(caller.downloadsToday));

  ReadBbsRecords();

  int ansiError = terminal().CreateLocalInterpreter();
  if (ansiError != 0) {
    s.localAnsiError = ansiError;
    AbortDoor(term::kLocalAnsiFailed);
  }
  s.TimeLeftTimer.StartSeconds(Now(), SecondsOf(caller.minutesLeft));
  if (terminal().LocalMode) return;
  OpenCallerLine();
}

// A BBS drops the line with SIGHUP and stops a door with SIGTERM (a
// terminal, with SIGINT). Once there is a caller to write back, the run then
// closes as for a lost carrier or the SysOp's abort.
void Door::CloseOnEndingSignals() {
  machine_.SetEndingHandler([this](bool lineDropped) {
    if (ending_) return;
    AbortDoor(lineDropped ? term::kCarrierLost : term::kSysOpAbort);
  });
}

// The caller's speed: the drop file's, unless the BBS described the line in
// DOOR32.SYS (0 there is a local run). The record keeps the drop file's, so
// that the write-back leaves its line as the BBS wrote it.
int32_t Door::ConnectSpeed() {
  const bbs::CallerRecord& caller = state_.CallerRecord;
  std::optional<uint32_t> described = machine_.DescribedConnectSpeed(caller.comPort);
  return described ? static_cast<int32_t>(*described) : caller.connectSpeed;
}

void Door::SetStartValues() {
  DoorState& s = state_;
  const bbs::CallerRecord& caller = s.CallerRecord;
  terminal().AnsiEnabled = caller.ansiGraphics;
  s.CarrierLost = false;
  s.HangUpOnClose = false;
  s.SendBackWithMessage = false;
  s.DoorConfig = DoorConfig{};
  s.DownloadQueue = queues::DownloadQueue{};
  s.UploadQueue = queues::UploadQueue{};
  s.dailyFileLimit = std::max<int16_t>(caller.maxDownloadsPerDay, 0);
  s.DownloadQueue.downloadsCountedToday = caller.downloadsToday;
  s.dailyByteLimit = caller.maxDownloadBytesPerDay;
  s.downloadBytesCountedToday = caller.downloadBytesToday;
  s.charsPerSecond = ConnectSpeed() / 10;
  s.transferSucceeded = false;
  s.transferSeconds = 0;
  s.uploadedFiles = 0;
  s.uploadedBytes = 0;
  s.creditAdjustedForEvent = false;
}

// What an earlier run on this node left: received files that were never
// filed (a kill or a crash before they were placed) are kept for the SysOp,
// never handed to this caller; the node's own send list and swap file go.
void Door::ClearNodeFiles() {
  DoorState& s = state_;
  pc::dos::FileSystem& files = machine_.files();
  uint8_t node = s.CallerRecord.nodeNumber;
  KeptNotes notes{s.doorLog, s.NodeRecord.systemDirectory, node};
  KeepLeftovers(files, s.WorkDirectory, KeptDirectoryFor(s.DoorDirectory), notes);
  files.Delete(SendListFor(s.DoorDirectory, node));
  std::string swapFile = SwapFileFor(machine_.Environment("TEMP").value_or(""),
                                     machine_.Environment("TMP").value_or(""), node);
  files.SetAttributes(swapFile, 0);
  files.Delete(swapFile);
  s.workDirectoryTakenOver = true;
}

void Door::ReadBbsRecords() {
  DoorState& s = state_;
  uint8_t node = bbs::ReadNodeRecord(s.sharedAccess, s.CallerRecord.bbsDirectory, s.NodeRecord);
  if (node != bbs::kRecordRead) {
    s.doorLog.WriteLogLine(bbs::RecordReadFailureMessage(node, "SFNODE.DAT"));
  }
  uint8_t system =
      bbs::ReadSystemRecord(s.sharedAccess, s.NodeRecord.systemDirectory, s.SystemRecord);
  if (system != bbs::kRecordRead) {
    s.doorLog.WriteLogLine(bbs::RecordReadFailureMessage(system, "SFSYSTEM.DAT"));
  }
  // The SysOp's log is known from here on, and nothing below may end the
  // door before the leftovers are safe.
  ClearNodeFiles();
  const std::string& systemDirectory = s.NodeRecord.systemDirectory;
  if (s.SystemRecord.properCaseDescriptions) {
    bbs::LoadUpcaseWords(machine_.files(), systemDirectory, *s.heap, s.upcaseWords);
  }
  bbs::LoadBarredNames(machine_.files(), systemDirectory, *s.heap, s.barredNames);
  term::AbortRequest events = bbs::LoadEventSchedule(s.sharedAccess, s.CallerRecord.bbsDirectory,
                                                     s.doorLog, s.eventSchedule);
  if (events) AbortDoor(*events);
}

}  // namespace run

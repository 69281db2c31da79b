#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bbs/caller_record.h"
#include "bbs/door_log.h"
#include "bbs/drop_file.h"
#include "bbs/event_schedule.h"
#include "bbs/file_areas.h"
#include "bbs/name_lists.h"
#include "bbs/node_records.h"
#include "bbs/shared_access.h"
#include "format/countdown_timer.h"
#include "format/heap.h"
#include "run/command_line.h"
#include "run/door_config.h"
#include "run/queue_records.h"
#include "term/door_control.h"
#include "term/terminal.h"

namespace serial {
class SerialPort;
}

namespace run {

// The one record of the running door, its fields grouped by the part that
// owns them. Names: a field the door's parts name keeps that name exactly as
// they give it (LocalMode, TimeLeftTimer, CallerRecord, DownloadQueue...),
// even where it is also the name of its type, which is then written in full
// (run::DoorConfig DoorConfig); every other field is lowerCamel. LocalMode,
// AnsiEnabled, the shared key and InactivityTimer live in the terminal, which
// every caller reader and writer shares.
struct DoorState {
  DoorState(pc::Machine& machine, term::DoorControl& control);
  ~DoorState();
  DoorState(const DoorState&) = delete;
  DoorState& operator=(const DoorState&) = delete;

  // --- the command line, built first among the support layers ---
  run::CommandLine CommandLine;
  // Where the file areas and name lists keep their strings.
  std::unique_ptr<format::Heap> heap;

  // --- start-up and close ---
  bool DebugMode = false;
  bool CarrierLost = false;
  bool HangUpOnClose = false;
  bool SendBackWithMessage = false;
  std::string DoorDirectory;  // up to 67, ends in a backslash
  std::string WorkDirectory;  // up to 79
  // The toolkit's error number when the local ANSI interpreter could not be made.
  int localAnsiError = 0;

  // --- the configuration file ---
  run::DoorConfig DoorConfig;

  // --- the time guard ---
  format::CountdownTimer TimeLeftTimer;

  // --- the caller's terminal and line ---
  term::Terminal terminal;
  std::unique_ptr<serial::SerialPort> port;  // none in a local run, or once closed

  // --- the BBS's files ---
  bbs::CallerRecord CallerRecord;
  bbs::DropFileSource dropFile;
  bbs::NodeRecord NodeRecord;
  bbs::SystemRecord SystemRecord;
  bbs::SharedAccess sharedAccess;
  bbs::DoorLog doorLog;
  std::unique_ptr<bbs::FileAreaTable> fileAreas;
  bbs::NameList barredNames;
  bbs::NameList upcaseWords;
  bbs::EventSchedule eventSchedule;

  // --- the queues ---
  queues::DownloadQueue DownloadQueue;
  queues::UploadQueue UploadQueue;
  int16_t dailyFileLimit = 0;
  int32_t dailyByteLimit = 0;
  int32_t downloadBytesCountedToday = 0;
  int32_t charsPerSecond = 0;

  // --- the transfer and its settlement ---
  bool transferSucceeded = false;
  int32_t transferSeconds = 0;
  int16_t uploadedFiles = 0;
  int32_t uploadedBytes = 0;
  bool creditAdjustedForEvent = false;
  // Set while a transfer has received files it has not yet settled: the
  // close runs it so that they are filed and counted before the write-back.
  std::function<void()> finishTransfer;

  // --- the node's own files ---
  // Start-up has kept what an earlier run left in the work directory; until
  // then the close must not empty it.
  bool workDirectoryTakenOver = false;
};

}  // namespace run

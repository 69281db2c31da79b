#include "transfer/upload_processing.h"

#include "bbs/area_listing.h"
#include "bbs/name_lists.h"
#include "format/day_number.h"
#include "format/path_text.h"
#include "format/text.h"
#include "queues/queue_entries.h"
#include "screen/local_screen.h"
#include "term/palette.h"
#include "transfer/clamped_sum.h"
#include "transfer/received_file_checks.h"

namespace transfer {
namespace {

constexpr std::string_view kChecking = " Checking Uploads, One Moment Please ";
constexpr uint8_t kArchive = pc::dos::kArchive;

bbs::ListingUpload ListingOf(const run::UploadEntry& upload) {
  return bbs::ListingUpload{upload.fileName, upload.fileSize, upload.description};
}

bool ForSysOpOnly(const run::UploadEntry& upload) {
  return !upload.description.empty() && upload.description.front() == '\\';
}

}  // namespace

UploadProcessing::UploadProcessing(TransferHost& host, run::DoorState& state, pc::Machine& machine,
                                   TransferState& transfer, CopyFileCalls& copyCalls)
    : host_(host), state_(state), machine_(machine), transfer_(transfer), copyCalls_(copyCalls) {}

void UploadProcessing::CollectUploads() {
  pc::dos::FindData found;
  if (machine_.files().FindFirst(WorkPath("*.*"), kArchive, found) != pc::dos::kOk) return;
  ShowCheckingBanner();
  do {
    ++state_.uploadedFiles;
    int32_t size = ClampedSum(found.size, 0);
    if (int n = AnnouncedEntry(found.name); n > 0) {
      run::UploadEntry& entry = state_.UploadQueue.entries[static_cast<size_t>(n - 1)];
      if (!ReceivedFileChecks(state_, machine_).Admit(found.name, entry.description)) continue;
      state_.UploadQueue.entries[static_cast<size_t>(n - 1)].fileSize = size;
      state_.uploadedBytes = ClampedSum(state_.uploadedBytes, size);
      PlaceUpload(n);
    } else {
      AdoptUpload(found.name, size);
    }
  } while (machine_.files().FindNext(found) == pc::dos::kOk);
}

void UploadProcessing::ShowCheckingBanner() {
  term::Terminal& caller = state_.terminal;
  caller.ClearScreen();
  caller.localScreen().SetWindow(screen::kOutputWindow);
  host_.ShowBanner();
  caller.SendLine("");
  if (caller.AnsiEnabled) {
    caller.SendLine(format::CenterText(term::LightRed() + "\x12" + term::LightGreen() + "\x1D" +
                                           term::BlinkingYellow() + std::string(kChecking) +
                                           term::LightGreen() + "\x1D" + term::LightRed() + "\x12",
                                       141));
  } else {
    caller.SendLine(format::CenterText("\x12\x1D" + std::string(kChecking) + "\x1D\x12", 79));
  }
  caller.SendLine("");
  caller.SendLine("");
  host_.DrawCallerStatus();
}

int UploadProcessing::AnnouncedEntry(std::string_view name) const {
  const run::UploadQueue& queue = state_.UploadQueue;
  int count = std::min<int>(queue.count, static_cast<int>(queue.entries.size()));
  for (int n = 1; n <= count; ++n) {
    if (queue.entries[static_cast<size_t>(n - 1)].fileName == name) return n;
  }
  return 0;
}

void UploadProcessing::PlaceUpload(int n) {
  Place(state_.UploadQueue.entries[static_cast<size_t>(n - 1)]);
}

void UploadProcessing::Place(const run::UploadEntry& upload) {
  pc::dos::FileSystem& files = machine_.files();
  const std::string& uploadDirectory = state_.DoorConfig.UploadDirectory;
  std::string source = WorkPath(upload.fileName);
  uint16_t result = CopyFile(copyCalls_, source, uploadDirectory + upload.fileName,
                             transfer_.copyBuffer, state_.sharedAccess.openMode());
  transfer_.lastCopyResult = result;
  if (result == kCopied) {
    files.Delete(source);
    RecordPlaced(upload, uploadDirectory);
  } else {
    std::string doorDirectory = format::EnsureDirSlash(state_.DoorDirectory);
    files.Rename(source, doorDirectory + upload.fileName);
    RecordPlaced(upload, doorDirectory);
  }
  state_.doorLog.WriteLogLine(bbs::kUploadMarker, " Uploaded   " + upload.fileName);
}

void UploadProcessing::RecordPlaced(const run::UploadEntry& upload, std::string_view directory) {
  if (ForSysOpOnly(upload)) {
    state_.doorLog.WriteSysOpNote(state_.NodeRecord.systemDirectory, state_.CallerRecord.nodeNumber,
                                  state_.CallerRecord.fullName, ListingOf(upload));
    return;
  }
  bbs::AppendListingEntry(machine_.files(), directory, ListingOf(upload),
                          format::TodayNumber(machine_.clock()));
}

void UploadProcessing::AdoptUpload(std::string_view name, int32_t size) {
  term::Terminal& caller = state_.terminal;
  std::string shown(name);
  caller.SendLine(caller.AnsiEnabled ? term::BrightWhite() + "It appears that you uploaded " +
                                           term::Yellow() + shown + "!"
                                     : "It appears that you uploaded " + shown + "!");
  if (bbs::IsBarredName(state_.barredNames, name)) return TurnAwayBarred(name);
  if (state_.fileAreas &&
      bbs::IsDuplicateName(machine_.files(), *state_.heap, *state_.fileAreas, name)) {
    return TurnAwayDuplicate();
  }
  std::string archiveDescription;
  if (!ReceivedFileChecks(state_, machine_).Admit(name, archiveDescription)) return;
  state_.uploadedBytes = ClampedSum(state_.uploadedBytes, size);
  run::UploadQueue& queue = state_.UploadQueue;
  if (queue.count >= queues::kMaxQueueEntries) {
    // No slot is left for it: it is filed and logged all the same, and no
    // entry is written past the last slot.
    Place(run::UploadEntry{
        shown, size,
        archiveDescription.empty() ? std::string(kNoDescription) : archiveDescription});
    return;
  }
  int n = queue.count + 1;
  if (queue.entries.size() < static_cast<size_t>(n)) queue.entries.resize(static_cast<size_t>(n));
  queue.count = static_cast<int16_t>(n);
  run::UploadEntry& entry = queue.entries[static_cast<size_t>(n - 1)];
  entry = run::UploadEntry{shown, size, ""};
  std::string description = archiveDescription.empty() ? AskDescription() : archiveDescription;
  entry.description = description.empty() ? std::string(kNoDescription) : description;
  PlaceUpload(n);
}

void UploadProcessing::TurnAwayBarred(std::string_view name) {
  term::Terminal& caller = state_.terminal;
  std::string shown(name);
  --state_.uploadedFiles;
  caller.SendLine(caller.AnsiEnabled
                      ? term::BlinkingLightRed() + "Whoops!  " + term::Yellow() + shown +
                            term::BrightWhite() + " has been barred from upload!  Deleting...."
                      : "Whoops!  " + shown + " has been barred from upload!  Deleting....");
  caller.SendLine("");
  state_.doorLog.WriteLogLine(bbs::kEventMarker,
                              "  Uploaded file: " + shown + " found in SFNOUP.DAT.  Deleted!");
  machine_.files().Delete(WorkPath(name));
}

void UploadProcessing::TurnAwayDuplicate() {
  term::Terminal& caller = state_.terminal;
  caller.SendLine(caller.AnsiEnabled ? term::BlinkingLightRed() + "Whoops!" + term::BrightWhite() +
                                           "  I found a file by that name here already!"
                                     : "Whoops!  I found a file by that name here already!");
  caller.SendLine("");
}

std::string UploadProcessing::AskDescription() {
  term::Terminal& caller = state_.terminal;
  constexpr std::string_view kRuler = "1---+---10----+---20----+---30----+---40----|";
  constexpr std::string_view kPrompt = "            File description?  ";
  caller.SendLine("");
  if (caller.AnsiEnabled) {
    caller.SendLine(term::Green() + "Start with '" + term::BrightWhite() + "\\" + term::Green() +
                    "' for SysOp Only  " + term::Brown() + std::string(kRuler));
    caller.SendText(term::Magenta() + std::string(kPrompt) + term::BrightWhite());
  } else {
    caller.SendLine("Start with '\\' for SysOp Only  " + std::string(kRuler));
    caller.SendText(kPrompt);
  }
  std::string description = caller.ReadLine(45, false);
  if (state_.SystemRecord.properCaseDescriptions) {
    description = bbs::CaseDescription(state_.upcaseWords, description);
  }
  caller.SendLine("");
  caller.SendLine("");
  return description;
}

std::string UploadProcessing::WorkPath(std::string_view name) const {
  return format::EnsureDirSlash(state_.WorkDirectory) + std::string(name);
}

}  // namespace transfer

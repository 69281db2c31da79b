/*
 * Walks the files received into the work directory and files, adopts or refuses them one by one.
 * CollectUploads reads the directory into pending_, and WalkPending hands each file to Collect,
 * which matches it to the upload queue and goes on to PlaceUpload or AdoptUpload; both end in
 * Place. The walk's position lives in members, not locals, because the door can close in the
 * middle of it: FinishQuietly then picks up the file in hand and the rest of pending_, with quiet_
 * silencing Tell and skipping the description prompt.
 */
#include "transfer/upload_processing.h"

#include <utility>

#include "bbs/area_listing.h"
#include "bbs/name_lists.h"
#include "format/day_number.h"
#include "format/path_text.h"
#include "format/text.h"
#include "pc/kept_files.h"
#include "queues/queue_entries.h"
#include "run/work_directory.h"
#include "screen/local_screen.h"
#include "term/palette.h"
#include "transfer/clamped_sum.h"
#include "transfer/received_file_checks.h"
#include "transfer/upload_placement.h"

namespace transfer {
namespace {

constexpr std::string_view kChecking = " Checking Uploads, One Moment Please ";

bbs::ListingUpload ListingOf(const queues::UploadEntry& upload) {
  return bbs::ListingUpload{upload.fileName, upload.fileSize, upload.description};
}

// The empty test must come first, as front() on an empty string is undefined. A description such
// as "\for you" goes to the SysOp's note instead of the public listing.
bool ForSysOpOnly(const queues::UploadEntry& upload) {
  return !upload.description.empty() && upload.description.front() == '\\';
}

}  // namespace

UploadProcessing::UploadProcessing(run::DoorServices& host, run::DoorState& state,
                                   pc::Machine& machine, TransferState& transfer,
                                   CopyFileCalls& copyCalls)
    : host_(host), state_(state), machine_(machine), transfer_(transfer), copyCalls_(copyCalls) {}

void UploadProcessing::CollectUploads() {
  // Every file is tied to its host file before the first is placed: placing
  // one must not make another's name point elsewhere.
  pending_ = ReceivedFiles(machine_.files(), state_.WorkDirectory);
  // From here on a closing door carries on with what is left in pending_ and does not read the
  // directory again.
  walked_ = true;
  if (pending_.empty()) return;
  ShowCheckingBanner();
  WalkPending();
  walked_ = false;
}

void UploadProcessing::FinishQuietly() {
  // Set before any filing, so that nothing below writes to or waits for a caller who has gone.
  quiet_ = true;
  if (!walked_) pending_ = ReceivedFiles(machine_.files(), state_.WorkDirectory);
  walked_ = true;
  // The file the walk was at when the door began to close: the caller may
  // have gone while it was told about it or asked for its description.
  if (current_) {
    // The file is copied out and current_ emptied first, because WalkPending below uses current_
    // again.
    ReceivedFile file = *std::exchange(current_, std::nullopt);
    // A file whose description was being asked has passed its checks and owns a queue entry, so it
    // goes straight to placing; Collect would find it by name and check it a second time.
    if (askingEntry_ > 0) {
      queues::UploadEntry& entry =
          state_.UploadQueue.entries[static_cast<size_t>(askingEntry_ - 1)];
      // The typed text is stored only after AskDescription returns, so a close during the prompt
      // finds the description still empty.
      if (entry.description.empty()) entry.description = std::string(kNoDescription);
      PlaceUpload(std::exchange(askingEntry_, 0), file);
    } else {
      Collect(file);
    }
  }
  WalkPending();
}

void UploadProcessing::WalkPending() {
  while (!pending_.empty()) {
    current_ = pending_.front();
    // Popped before it is collected, so a file is either in pending_ or in current_ and a close in
    // between does not take it twice.
    pending_.pop_front();
    Collect(*current_);
    current_.reset();
  }
}

void UploadProcessing::Collect(const ReceivedFile& file) {
  // Already dealt with before the walk was cut short.
  if (!pc::DescribeHostEntry(file.hostPath)) return;
  // Entries are numbered from 1, leaving 0 for a file the caller did not announce; the index is
  // therefore n - 1.
  if (int n = AnnouncedEntry(file.name); n > 0) {
    queues::UploadEntry& entry = state_.UploadQueue.entries[static_cast<size_t>(n - 1)];
    if (!ReceivedFileChecks(state_, machine_, !quiet_)
             .Admit(file.name, file.hostPath, entry.description)) {
      // A refused file is neither placed nor counted here, and the walk goes on with the next one.
      return;
    }
    PlaceUpload(n, file);
  } else {
    AdoptUpload(file);
  }
}

void UploadProcessing::ShowCheckingBanner() {
  term::Terminal& caller = state_.terminal;
  caller.ClearScreen();
  caller.localScreen().SetWindow(screen::kOutputWindow);
  host_.ShowBanner();
  caller.SendLine("");
  if (caller.AnsiEnabled) {
    // The colour sequences lengthen the string but take up no screen columns, hence a centring
    // width of 141 here against 79 for the plain line.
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
  const queues::UploadQueue& queue = state_.UploadQueue;
  // Bounded by both figures, so a count of 5 over 3 stored entries searches only 1 to 3. The
  // comparison is exact, letter case included, and the first match wins.
  int count = std::min<int>(queue.count, static_cast<int>(queue.entries.size()));
  for (int n = 1; n <= count; ++n) {
    if (queue.entries[static_cast<size_t>(n - 1)].fileName == name) return n;
  }
  return 0;
}

void UploadProcessing::PlaceUpload(int n, const ReceivedFile& file) {
  queues::UploadEntry& entry = state_.UploadQueue.entries[static_cast<size_t>(n - 1)];
  // The size received replaces the announced one before placing, because the listing entry is
  // built from this field.
  entry.fileSize = file.size;
  Place(entry, file);
}

void UploadProcessing::Place(const queues::UploadEntry& upload, const ReceivedFile& file) {
  // Tested before either directory is tried: a device or door name would be just as wrong in the
  // fallback folder.
  if (!Placeable(file)) return KeepUnplaced(file, "its name cannot be filed");
  if (FiledIn(upload, file, state_.DoorConfig.UploadDirectory)) return;
  std::string fallback = run::FallbackDirectoryFor(format::EnsureDirSlash(state_.DoorDirectory));
  // DOS wants the name without its closing backslash, so the last character is cut off. The result
  // is not needed: the folder may exist already, and FiledIn shows whether it can be used.
  machine_.files().MakeDirectory(std::string_view(fallback).substr(0, fallback.size() - 1));
  if (FiledIn(upload, file, fallback)) return;
  KeepUnplaced(file, "no upload directory took it");
}

bool UploadProcessing::FiledIn(const queues::UploadEntry& upload, const ReceivedFile& file,
                               const std::string& directory) {
  Filed filed =
      FileInto(machine_.files(), copyCalls_, transfer_.copyBuffer, state_.sharedAccess.openMode(),
               file, directory, state_.CallerRecord.nodeNumber);
  // Kept for a failed attempt as well; when the fallback is tried, its result replaces this one.
  transfer_.lastCopyResult = filed.copyResult;
  if (!filed.placed) return false;
  // Listing, log and counters follow only after the file is placed, so a failed first directory
  // leaves no trace in them and the fallback attempt counts the file once.
  RecordPlaced(upload, directory);
  state_.doorLog.WriteLogLine(bbs::kUploadMarker, " Uploaded   " + upload.fileName);
  ++state_.uploadedFiles;
  state_.uploadedBytes = ClampedSum(state_.uploadedBytes, file.size);
  return true;
}

bool UploadProcessing::Placeable(const ReceivedFile& file) {
  pc::dos::FileSystem& files = machine_.files();
  // Both names are tested because the 8.3 name and the host file's own name can differ, and filing
  // uses both: it reads from the host path and creates the 8.3 name. The name tests run first, so
  // a door file is not opened at all.
  return !IsDoorFileName(file.name, state_, machine_) &&
         !IsDoorFileName(format::FileNamePart(file.hostPath), state_, machine_) &&
         !UnreadableAs(files, WorkPath(file.name)) && !UnreadableAs(files, file.hostPath);
}

void UploadProcessing::KeepUnplaced(const ReceivedFile& file, std::string_view reason) {
  run::KeptNotes notes{state_.doorLog, state_.NodeRecord.systemDirectory,
                       state_.CallerRecord.nodeNumber};
  // The file is dealt with and logged before the caller is told, since sending to the caller is a
  // point where the door may close.
  run::KeepForSysOp(machine_.files(), file.hostPath,
                    run::KeptDirectoryFor(format::EnsureDirSlash(state_.DoorDirectory)), reason,
                    notes);
  state_.doorLog.WriteLogLine(bbs::kEventMarker,
                              "  Uploaded file: " + file.name + " not filed; kept for the SysOp.");
  term::Terminal& caller = state_.terminal;
  Tell(caller.AnsiEnabled
           ? term::BlinkingLightRed() + "Whoops!  " + term::Yellow() + file.name +
                 term::BrightWhite() + " cannot be filed here.  Kept for the SysOp."
           : "Whoops!  " + file.name + " cannot be filed here.  Kept for the SysOp.");
  Tell("");
}

void UploadProcessing::RecordPlaced(const queues::UploadEntry& upload, std::string_view directory) {
  if (ForSysOpOnly(upload)) {
    state_.doorLog.WriteSysOpNote(state_.NodeRecord.systemDirectory, state_.CallerRecord.nodeNumber,
                                  state_.CallerRecord.fullName, ListingOf(upload));
    return;
  }
  // Listed in the directory that took the file, so an upload in the fallback folder is listed
  // there and not in the upload directory.
  bbs::AppendListingEntry(machine_.files(), directory, ListingOf(upload),
                          format::TodayNumber(machine_.clock()));
}

void UploadProcessing::AdoptUpload(const ReceivedFile& file) {
  term::Terminal& caller = state_.terminal;
  const std::string& name = file.name;
  Tell(caller.AnsiEnabled
           ? term::BrightWhite() + "It appears that you uploaded " + term::Yellow() + name + "!"
           : "It appears that you uploaded " + name + "!");
  if (bbs::IsBarredName(state_.barredNames, name)) return TurnAwayBarred(file);
  // Without loaded file areas there is nothing to compare with, and the file passes as new.
  if (state_.fileAreas &&
      bbs::IsDuplicateName(machine_.files(), *state_.heap, *state_.fileAreas, name)) {
    return TurnAwayDuplicate();
  }
  if (!Placeable(file)) return KeepUnplaced(file, "its name cannot be filed");
  // An archive's own description stands in for the one the caller would type.
  std::string archiveDescription;
  if (!ReceivedFileChecks(state_, machine_, !quiet_).Admit(name, file.hostPath, archiveDescription))
    return;
  queues::UploadQueue& queue = state_.UploadQueue;
  if (queue.count >= queues::kMaxQueueEntries) {
    // No slot is left for it: it is filed and logged all the same, and no
    // entry is written past the last slot.
    Place(queues::UploadEntry{name, file.size,
                              archiveDescription.empty() ? std::string(kNoDescription)
                                                         : archiveDescription},
          file);
    return;
  }
  // With a count of 3 the new entry is n = 4, at index 3. The vector is only ever grown here, and
  // the reference is taken after the resize, which may move the entries.
  int n = queue.count + 1;
  if (queue.entries.size() < static_cast<size_t>(n)) queue.entries.resize(static_cast<size_t>(n));
  // Raised before the prompt, so the entry already belongs to the queue if the caller goes while
  // typing.
  queue.count = static_cast<int16_t>(n);
  queues::UploadEntry& entry = queue.entries[static_cast<size_t>(n - 1)];
  entry = queues::UploadEntry{name, file.size, archiveDescription};
  // The prompt is skipped when the door is closing or the archive supplied a description.
  if (!quiet_ && archiveDescription.empty()) {
    // Should the caller go while asked, the close files it all the same.
    askingEntry_ = n;
    std::string description = AskDescription();
    // Cleared once the answer is in, so a close during the placing below is not mistaken for one
    // at the prompt.
    askingEntry_ = 0;
    entry.description = description;
  }
  // Covers a caller who just pressed Enter as well as a quiet finish without an archive
  // description.
  if (entry.description.empty()) entry.description = std::string(kNoDescription);
  PlaceUpload(n, file);
}

void UploadProcessing::TurnAwayBarred(const ReceivedFile& file) {
  term::Terminal& caller = state_.terminal;
  const std::string& shown = file.name;
  Tell(caller.AnsiEnabled ? term::BlinkingLightRed() + "Whoops!  " + term::Yellow() + shown +
                                term::BrightWhite() + " has been barred from upload!  Deleting...."
                          : "Whoops!  " + shown + " has been barred from upload!  Deleting....");
  Tell("");
  state_.doorLog.WriteLogLine(bbs::kEventMarker,
                              "  Uploaded file: " + shown + " found in SFNOUP.DAT.  Deleted!");
  // A path that DOS takes for a device or will not open is left alone, because it may not lead to
  // the received file.
  if (!UnreadableAs(machine_.files(), file.hostPath)) machine_.files().Delete(file.hostPath);
}

void UploadProcessing::TurnAwayDuplicate() {
  term::Terminal& caller = state_.terminal;
  Tell(caller.AnsiEnabled ? term::BlinkingLightRed() + "Whoops!" + term::BrightWhite() +
                                "  I found a file by that name here already!"
                          : "Whoops!  I found a file by that name here already!");
  Tell("");
}

std::string UploadProcessing::AskDescription() {
  term::Terminal& caller = state_.terminal;
  // The ruler is 45 characters long, the same as the limit given to ReadLine. The hint before it
  // and the prompt below are both 31 wide, so the first typed character stands under the ruler's
  // 1.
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

// The messages about single files go through here. AskDescription writes to the terminal directly,
// which is why it is called only while quiet_ is false.
void UploadProcessing::Tell(const std::string& line) {
  if (!quiet_) state_.terminal.SendLine(line);
}

// Gives the path by which DOS sees the file under its 8.3 name, as opposed to the host path kept
// in ReceivedFile.
std::string UploadProcessing::WorkPath(std::string_view name) const {
  return format::EnsureDirSlash(state_.WorkDirectory) + std::string(name);
}

}  // namespace transfer

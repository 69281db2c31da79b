#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "run/door_state.h"
#include "run/floor_commands.h"
#include "transfer/copy_file.h"
#include "transfer/received_files.h"
#include "transfer/transfer_state.h"

namespace transfer {

inline constexpr std::string_view kNoDescription = "No description given";

// What becomes of the files the transfer program left in the work
// directory: announced ones are placed at once; others are turned away when
// barred or already on the BBS, or adopted with a description from the
// caller. Placing files the upload into the upload directory (or, when that
// will not take it, into the door's fallback folder), lists or notes it, logs
// it and counts it: a file is counted only once it stands where its listing
// says. One that no directory takes, or whose name is a device's or one the
// door uses, is kept for the SysOp and the caller is told.
class UploadProcessing {
 public:
  UploadProcessing(run::DoorServices& host, run::DoorState& state, pc::Machine& machine,
                   TransferState& transfer, CopyFileCalls& copyCalls);

  void CollectUploads();
  // Files what the walk has not reached yet (or, before the walk, what is in
  // the work directory) without a word to the caller, who is gone: an
  // unannounced upload gets "No description given".
  void FinishQuietly();

 private:
  void ShowCheckingBanner();
  void WalkPending();
  void Collect(const ReceivedFile& file);
  // The announced entry of that name (1 to count), or 0.
  int AnnouncedEntry(std::string_view name) const;
  // n is an upload queue entry, 1 to count.
  void PlaceUpload(int n, const ReceivedFile& file);
  void AdoptUpload(const ReceivedFile& file);
  // Into the upload directory, else the fallback folder, else kept for the SysOp.
  void Place(const queues::UploadEntry& upload, const ReceivedFile& file);
  // Filed, listed or noted, logged and counted; false when the directory
  // would not take it.
  bool FiledIn(const queues::UploadEntry& upload, const ReceivedFile& file,
               const std::string& directory);
  bool Placeable(const ReceivedFile& file);
  void KeepUnplaced(const ReceivedFile& file, std::string_view reason);
  void RecordPlaced(const queues::UploadEntry& upload, std::string_view directory);
  void TurnAwayBarred(const ReceivedFile& file);
  void TurnAwayDuplicate();
  std::string AskDescription();
  void Tell(const std::string& line);
  std::string WorkPath(std::string_view name) const;

  run::DoorServices& host_;
  run::DoorState& state_;
  pc::Machine& machine_;
  TransferState& transfer_;
  CopyFileCalls& copyCalls_;
  // The walk: the files not yet reached, the one it is at, and the upload
  // queue entry of that one while the caller is asked for its description.
  std::deque<ReceivedFile> pending_;
  std::optional<ReceivedFile> current_;
  int askingEntry_ = 0;
  bool walked_ = false;
  bool quiet_ = false;
};

}  // namespace transfer

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "run/door_state.h"
#include "transfer/copy_file.h"
#include "transfer/transfer_host.h"
#include "transfer/transfer_state.h"

namespace transfer {

inline constexpr std::string_view kNoDescription = "No description given";

// What becomes of the files the transfer program left in the work
// directory: announced ones are placed at once; others are turned away when
// barred or already on the BBS, or adopted with a description from the
// caller. Placing copies into the upload directory (or, when that fails,
// moves into the door's directory), lists or notes the file, and logs it.
class UploadProcessing {
 public:
  UploadProcessing(TransferHost& host, run::DoorState& state, pc::Machine& machine,
                   TransferState& transfer, CopyFileCalls& copyCalls);

  void CollectUploads();
  // n is an upload queue entry, 1 to count.
  void PlaceUpload(int n);
  void AdoptUpload(std::string_view name, int32_t size);

 private:
  void ShowCheckingBanner();
  // The announced entry of that name (1 to count), or 0.
  int AnnouncedEntry(std::string_view name) const;
  void Place(const run::UploadEntry& upload);
  void RecordPlaced(const run::UploadEntry& upload, std::string_view directory);
  void TurnAwayBarred(std::string_view name);
  void TurnAwayDuplicate();
  std::string AskDescription();
  std::string WorkPath(std::string_view name) const;

  TransferHost& host_;
  run::DoorState& state_;
  pc::Machine& machine_;
  TransferState& transfer_;
  CopyFileCalls& copyCalls_;
};

}  // namespace transfer

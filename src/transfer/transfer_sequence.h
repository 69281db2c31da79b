#pragma once

#include <memory>

#include "pc/machine.h"
#include "run/door_state.h"
#include "transfer/copy_file.h"
#include "transfer/executor.h"
#include "transfer/hslink_launch.h"
#include "transfer/settlement.h"
#include "transfer/transfer_host.h"
#include "transfer/transfer_state.h"
#include "transfer/upload_processing.h"

namespace transfer {

// One transfer from the send list to the settlement, as many times as the
// caller starts one during the visit.
class TransferSequence {
 public:
  // copyCalls: the DOS calls of the uploads' copies; null for the file system's own.
  TransferSequence(TransferHost& host, run::DoorState& state, pc::Machine& machine,
                   Executor& executor, CopyFileCalls* copyCalls = nullptr);

  void RunTransfer();
  void WriteSendList();

  TransferState& transferState() { return transfer_; }

 private:
  TransferHost& host_;
  run::DoorState& state_;
  pc::Machine& machine_;
  TransferState transfer_;
  std::unique_ptr<CopyFileCalls> ownCopyCalls_;
  HsLinkLaunch launch_;
  UploadProcessing uploads_;
  Settlement settlement_;
  bool counted_ = false;  // the settlement of the transfer under way has counted it
};

}  // namespace transfer

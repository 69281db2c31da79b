#pragma once

#include <memory>

#include "pc/machine.h"
#include "run/door_state.h"
#include "run/floor_commands.h"
#include "transfer/copy_file.h"
#include "transfer/executor.h"
#include "transfer/hslink_launch.h"
#include "transfer/settlement.h"
#include "transfer/transfer_state.h"
#include "transfer/upload_processing.h"

namespace transfer {

// The transfer floor of one door: the main menu's S, one transfer from the
// send list to the settlement, as many times as the caller starts one during
// the visit.
class TransferSequence final : public run::TransferCommand {
 public:
  // Through the door's own swap executor, made now: the door builds its floors
  // once the serial driver and the error reporter are in place, so that the
  // executor's exit procedure runs before theirs.
  TransferSequence(run::DoorState& state, pc::Machine& machine, run::DoorServices& door);
  // Through `executor`, which must outlive the sequence. copyCalls: the DOS
  // calls of the uploads' copies; null for the file system's own.
  TransferSequence(run::DoorState& state, pc::Machine& machine, run::DoorServices& door,
                   Executor& executor, CopyFileCalls* copyCalls = nullptr);

  void RunTransfer() override;
  void WriteSendList();

  TransferState& transferState() { return transfer_; }

 private:
  TransferSequence(run::DoorState& state, pc::Machine& machine, run::DoorServices& door,
                   std::unique_ptr<Executor> ownExecutor, Executor* executor,
                   CopyFileCalls* copyCalls);

  std::unique_ptr<Executor> ownExecutor_;  // before the launch that uses it
  run::DoorServices& host_;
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

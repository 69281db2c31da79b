#include "transfer/transfer_sequence.h"

#include "run/work_directory.h"
#include "term/abort_reason.h"
#include "transfer/send_list.h"
#include "transfer/swap_executor.h"

namespace transfer {
namespace {

CopyFileCalls& CallsOrOwn(CopyFileCalls* given, std::unique_ptr<CopyFileCalls>& own,
                          pc::Machine& machine) {
  if (given != nullptr) return *given;
  own = std::make_unique<CopyFileCalls>(machine.files());
  return *own;
}

}  // namespace

TransferSequence::TransferSequence(run::DoorState& state, pc::Machine& machine,
                                   run::DoorServices& door)
    : TransferSequence(state, machine, door, MakeSwapExecutor(machine, *state.heap), nullptr,
                       nullptr) {}

TransferSequence::TransferSequence(run::DoorState& state, pc::Machine& machine,
                                   run::DoorServices& door, Executor& executor,
                                   CopyFileCalls* copyCalls)
    : TransferSequence(state, machine, door, nullptr, &executor, copyCalls) {}

TransferSequence::TransferSequence(run::DoorState& state, pc::Machine& machine,
                                   run::DoorServices& host, std::unique_ptr<Executor> ownExecutor,
                                   Executor* executor, CopyFileCalls* copyCalls)
    : ownExecutor_(std::move(ownExecutor)),
      host_(host),
      state_(state),
      machine_(machine),
      launch_(host, state, machine, executor != nullptr ? *executor : *ownExecutor_, transfer_),
      uploads_(host, state, machine, transfer_, CallsOrOwn(copyCalls, ownCopyCalls_, machine)),
      settlement_(host, state, machine) {}

void TransferSequence::RunTransfer() {
  WriteSendList();
  // From the transfer program's run until the settlement has counted, a door
  // that closes (a hang-up at a description prompt, a signal) still files
  // what the caller sent and counts it in the write-back.
  counted_ = false;
  state_.finishTransfer = [this] {
    uploads_.FinishQuietly();
    if (!counted_) settlement_.SettleQuietly();
  };
  launch_.LaunchHsLink();
  // Also after an abort at the prompt: files left from an earlier transfer
  // are filed, and the queues are emptied.
  uploads_.CollectUploads();
  // Nothing before the settlement's own count can end the door.
  counted_ = true;
  settlement_.SettleTransfer();
  state_.finishTransfer = nullptr;
  if (state_.HangUpOnClose) host_.GoodbyeCountdown();
}

void TransferSequence::WriteSendList() {
  std::string path = run::SendListFor(state_.DoorDirectory, state_.CallerRecord.nodeNumber);
  if (!transfer::WriteSendList(machine_.files(), path, state_.DownloadQueue)) {
    host_.AbortDoor(term::kDownloadListingFailed);
  }
}

}  // namespace transfer

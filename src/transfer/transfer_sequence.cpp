#include "transfer/transfer_sequence.h"

#include "term/abort_reason.h"
#include "transfer/send_list.h"

namespace transfer {
namespace {

CopyFileCalls& CallsOrOwn(CopyFileCalls* given, std::unique_ptr<CopyFileCalls>& own,
                          pc::Machine& machine) {
  if (given != nullptr) return *given;
  own = std::make_unique<CopyFileCalls>(machine.files());
  return *own;
}

}  // namespace

TransferSequence::TransferSequence(TransferHost& host, run::DoorState& state, pc::Machine& machine,
                                   Executor& executor, CopyFileCalls* copyCalls)
    : host_(host),
      state_(state),
      machine_(machine),
      launch_(host, state, machine, executor, transfer_),
      uploads_(host, state, machine, transfer_, CallsOrOwn(copyCalls, ownCopyCalls_, machine)),
      settlement_(host, state, machine) {}

void TransferSequence::RunTransfer() {
  WriteSendList();
  launch_.LaunchHsLink();
  // Also after an abort at the prompt: files left from an earlier transfer
  // are filed, and the queues are emptied.
  uploads_.CollectUploads();
  settlement_.SettleTransfer();
  if (state_.HangUpOnClose) host_.GoodbyeCountdown();
}

void TransferSequence::WriteSendList() {
  if (!transfer::WriteSendList(machine_.files(), state_.DoorDirectory, state_.DownloadQueue)) {
    host_.AbortDoor(term::kDownloadListingFailed);
  }
}

}  // namespace transfer

#include "transfer/transfer_floor.h"

#include <memory>

#include "transfer/door_host.h"
#include "transfer/transfer_sequence.h"

namespace transfer {
namespace {

struct TransferFloor {
  TransferFloor(run::Door& door, Executor& executor, CopyFileCalls* copyCalls)
      : host(door), sequence(host, door.state(), door.machine(), executor, copyCalls) {}
  DoorHost host;
  TransferSequence sequence;
};

}  // namespace

std::function<void()> TransferCommand(run::Door& door, Executor& executor,
                                      CopyFileCalls* copyCalls) {
  auto floor = std::make_shared<TransferFloor>(door, executor, copyCalls);
  return [floor] { floor->sequence.RunTransfer(); };
}

}  // namespace transfer

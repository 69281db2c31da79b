/*
 * Packs a door's transfer sequence, with the host it reports to and optionally its own executor,
 * into a plain callable for the menus, whose captured shared pointers keep those objects alive.
 */
#include "transfer/transfer_floor.h"

#include <memory>

#include "transfer/door_host.h"
#include "transfer/swap_executor.h"
#include "transfer/transfer_sequence.h"

namespace transfer {
namespace {

// The host is declared first because the sequence is constructed with a reference to it.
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
  // A std::function must be copyable and the sequence is not, so copies of the command share one
  // floor and its state.
  return [floor] { floor->sequence.RunTransfer(); };
}

std::function<void()> TransferCommand(run::Door& door) {
  std::shared_ptr<Executor> executor = MakeSwapExecutor(door.machine(), *door.state().heap);
  std::function<void()> transfer = TransferCommand(door, *executor);
  // The inner command holds the executor by reference only; this capture keeps it alive for as
  // long as the command.
  return [executor, transfer] { transfer(); };
}

run::MenuCommands WithTransfer(run::MenuCommands commands, run::Door& door) {
  commands.runTransfer = TransferCommand(door);
  return commands;
}

}  // namespace transfer

#include "transfer/transfer_floor.h"

#include <memory>

#include "transfer/transfer_sequence.h"

namespace transfer {
namespace {

// The run's side of the transfer, over the door.
class DoorHost final : public TransferHost {
 public:
  explicit DoorHost(run::Door& door) : door_(door) {}
  [[noreturn]] void AbortDoor(uint8_t reason) override { door_.AbortDoor(reason); }
  [[noreturn]] void CloseDoor(bool aborting) override { door_.CloseDoor(aborting); }
  bool TimeIsUp() override { return door_.TimeIsUp(); }
  void ShowBanner() override { door_.ShowBanner(); }
  void DrawCallerStatus() override { door_.DrawCallerStatus(); }
  void GoodbyeCountdown() override { door_.GoodbyeCountdown(); }

 private:
  run::Door& door_;
};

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

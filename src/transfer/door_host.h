/*
 * Adapts the run's door to the interface the transfer code works against, passing each call
 * straight on to the Door it was built with. It keeps a reference, so that Door must outlive it.
 */
#pragma once

#include "run/door.h"
#include "transfer/transfer_host.h"

namespace transfer {

// The run's side of the transfer, over the door.
class DoorHost final : public TransferHost {
 public:
  explicit DoorHost(run::Door& door) : door_(door) {}
  [[noreturn]] void AbortDoor(term::AbortReason reason) override { door_.AbortDoor(reason); }
  [[noreturn]] void CloseDoor(bool aborting) override { door_.CloseDoor(aborting); }
  bool TimeIsUp() override { return door_.TimeIsUp(); }
  void ShowBanner() override { door_.ShowBanner(); }
  void DrawCallerStatus() override { door_.DrawCallerStatus(); }
  void GoodbyeCountdown() override { door_.GoodbyeCountdown(); }

 private:
  run::Door& door_;
};

}  // namespace transfer

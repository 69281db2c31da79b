#pragma once

#include <cstdint>

#include "pc/machine.h"
#include "run/door_state.h"
#include "run/floor_commands.h"

namespace transfer {

// The end of every transfer: after a clean run the upload time credit (never
// reaching into the BBS's next event), the caller's counters, the download
// log lines and the statistics; in every case the queues emptied.
class Settlement {
 public:
  Settlement(run::DoorServices& host, run::DoorState& state, pc::Machine& machine);

  void SettleTransfer();
  // For a door that closes before the settlement: after a clean run the
  // caller's counters and the download log lines, with no time credit (the
  // caller has no time left to use it), nothing shown, nothing awaited.
  void SettleQuietly();

 private:
  int32_t UploadCredit();
  void CountTransfer(int32_t credit);
  void LogTransfer(int32_t credit);
  void ShowStatistics(int32_t credit);
  void WaitForKey();
  uint32_t Now() const { return machine_.clock().Ticks(); }

  run::DoorServices& host_;
  run::DoorState& state_;
  pc::Machine& machine_;
};

}  // namespace transfer

#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "run/door_state.h"
#include "run/floor_commands.h"
#include "transfer/executor.h"
#include "transfer/transfer_state.h"

namespace transfer {

// The caller's last word before the transfer, the transfer program's run
// with the door swapped out (or in place) and the serial port released, and
// the report of how the run ended.
class HsLinkLaunch {
 public:
  HsLinkLaunch(run::DoorServices& host, run::DoorState& state, pc::Machine& machine,
               Executor& executor, TransferState& transfer);

  // Returns early, without running anything, when the caller aborts.
  void LaunchHsLink();
  // Handed to the executors; acts on stage 1 (the child is about to run).
  void ExecStageHook(uint8_t stage, uint16_t value);

 private:
  // False when the caller aborted at the prompt.
  bool Confirm();
  void SendPrompt();
  void SendTitle();
  void SendBeginning();
  std::string FindTransferProgram();
  void ReleasePort();
  void TakePortBack();
  void PauseAfterRun();
  // The caller's port, or null in a local run.
  serial::SerialPort* LinePort();
  int16_t Execute(const std::string& command, const std::string& swapFile);
  void ReportResult(int16_t result);
  void LogCompletion(int16_t result, uint16_t returnCode);
  uint32_t Now() const { return machine_.clock().Ticks(); }

  run::DoorServices& host_;
  run::DoorState& state_;
  pc::Machine& machine_;
  Executor& executor_;
  TransferState& transfer_;
};

}  // namespace transfer

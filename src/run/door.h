#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "run/door_state.h"
#include "run/floor_commands.h"
#include "term/door_control.h"

namespace serial {
class SerialDriver;
}

namespace run {

// The door's run on one machine: start-up, the ways out, the time guard and
// the main menu, all working on the one DoorState. The floors above it are
// built by `floors` in the constructor (see run/floor_commands.h); the caller's
// line is opened on `driver`, which must outlive the door.
class Door final : public DoorServices {
 public:
  Door(pc::Machine& machine, serial::SerialDriver& driver, const FloorFactory& floors);
  ~Door() override;
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  pc::Machine& machine() { return machine_; }
  DoorState& state() { return state_; }
  term::Terminal& terminal() { return state_.terminal; }

  // --- start-up and close ---
  void StartDoor();
  [[noreturn]] void AbortDoor(term::AbortReason reason) override;
  [[noreturn]] void CloseDoor(bool aborting) override;
  void GoodbyeCountdown() override;

  // --- the time guard ---
  bool TimeIsUp() override;
  // The caller's line is open and still carries the caller.
  bool CarrierPresent();
  // The serial driver's wait hook: true ends the wait.
  bool IdleCheck();
  void InactivityWarning(int secondsLeft);
  void GiveFiveMinutes();
  void TakeTime();
  // Whole minutes left of TimeLeftTimer.
  uint32_t MinutesLeft();

  // --- the main menu and the screen frame ---
  // Loops until the caller leaves, which always ends the run.
  void MainMenu();
  void ShowBanner() override;
  void DrawCallerStatus() override;

 private:
  void CloseOnEndingSignals();
  void SetStartValues();
  int32_t ConnectSpeed();
  void ReadBbsRecords();
  void ClearNodeFiles();
  void OpenCallerLine();
  void ClosePort();
  uint8_t WaitOneSecondForKey();
  void LogLine(std::string_view marker, std::string_view text);
  void SendSysOpRequest();
  void SendClosingLines();
  void DispatchConsoleKey(uint8_t key, bool& endWait);
  void ShowMenuScreen();
  void SendQueueLine();
  void SendCommandLines();
  void SendTimeLine();
  void SendPrompt();
  void RunQueueMenu(MenuEnd (QueueMenus::*menu)());
  void RunTransfer();
  uint32_t Now() const;

  pc::Machine& machine_;
  serial::SerialDriver& driver_;
  DoorState state_;
  Floors floors_;  // after the state they work on, so they go first
  // The run is ending: a wait of the line then only ends early when the
  // caller has gone, and never starts another end.
  bool ending_ = false;
  bool lineWatched_ = true;  // false once carrier loss has ended the door
  bool warning_ = false;     // an inactivity warning is being given
};

}  // namespace run

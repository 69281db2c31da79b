#pragma once

#include <cstdint>
#include <functional>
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
// the main menu, all working on the one DoorState.
class Door final : public term::DoorControl {
 public:
  explicit Door(pc::Machine& machine);
  ~Door() override;
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  pc::Machine& machine() { return machine_; }
  DoorState& state() { return state_; }
  term::Terminal& terminal() { return state_.terminal; }

  // Set up by the run before StartDoor.
  serial::SerialDriver* driver = nullptr;  // the caller's line is opened on it
  MenuCommands commands;
  ConsoleCommands console;

  // --- start-up and close ---
  void StartDoor();
  [[noreturn]] void AbortDoor(term::AbortReason reason) override;
  [[noreturn]] void CloseDoor(bool aborting) override;
  // Returns only when the caller turns back with "A"; otherwise closes.
  void GoodbyeCountdown();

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
  void ShowBanner();
  void DrawCallerStatus();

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
  uint32_t Now() const;

  pc::Machine& machine_;
  DoorState state_;
  // The run is ending: a wait of the line then only ends early when the
  // caller has gone, and never starts another end.
  bool ending_ = false;
  bool lineWatched_ = true;  // false once carrier loss has ended the door
  bool warning_ = false;     // an inactivity warning is being given
};

}  // namespace run

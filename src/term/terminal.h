#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "format/countdown_timer.h"
#include "screen/local_screen.h"
#include "term/door_control.h"

namespace pc {
class Machine;
}
namespace screen {
class AnsiInterpreter;
}
namespace serial {
class SerialPort;
}

namespace term {

// Everything the door says to the caller and reads from the caller, mirrored on
// the node's local screen. The run's DoorState owns the one Terminal.
class Terminal {
 public:
  Terminal(pc::Machine& machine, DoorControl& door);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // --- state the run sets up ---
  bool LocalMode = true;     // no serial line: every read is a local key
  bool AnsiEnabled = false;  // the caller's terminal gets colour sequences
  bool NoBeep = false;       // bells are not sounded on the local screen
  // The last key read. Every read clears it first; the run's IdleCheck stores a
  // console key here to hand it to the pending read as if the caller typed it.
  uint8_t sharedKey = 0;
  // Keyboard inactivity limit; restarted by every command key and line-editor
  // key, looked at by the run's IdleCheck.
  format::CountdownTimer InactivityTimer;

  // The caller's line; null in a local run. The run opens and closes the port.
  void SetPort(serial::SerialPort* port) { port_ = port; }
  serial::SerialPort* port() const { return port_; }

  // The local screen's ANSI interpreter. Returns 0, or the toolkit's error
  // number when it cannot be created. Without one (before creation, after
  // disposal) the local copy of the door's text is written unchanged.
  int CreateLocalInterpreter();
  void DisposeLocalInterpreter();

  // The local screen and the text window the door's output goes through.
  screen::LocalScreen& localScreen() { return local_; }

  // --- output (to the local screen, and to the caller unless LocalMode) ---
  void SendText(std::string_view text);
  void SendLine(std::string_view text);
  void ClearScreen();
  // The local screen only, written as it is (no interpreter, bells kept).
  void WriteLocalText(std::string_view text);
  void WriteLocalLine(std::string_view text);

  // --- input ---
  bool LocalKeyWaiting();
  // The waiting local key, folded (extended keys the door does not know are
  // dropped), or nothing; never waits, so a wait hook may call it.
  std::optional<uint8_t> PollLocalKey();
  uint8_t ReadLocalKey();
  uint8_t ReadCallerKey();
  // A menu key from the accepted set (upper-case key codes), upper-cased.
  // Closes the door normally when the caller's time is up.
  uint8_t ReadCommandKey(std::string_view accepted);
  // The line editor: at most maxLength (1-255) characters.
  std::string ReadLine(int maxLength, bool upperCase);
  // Waits in 100 ms steps; a local key ends the wait. WaitLocalKey returns the
  // key, or 0 when none came; PauseMs throws it away.
  void PauseMs(uint16_t milliseconds);
  uint8_t WaitLocalKey(uint16_t milliseconds);

  void RestartInactivityTimer();

 private:
  // Text goes down the line, and keys come from it, only in a remote run with
  // the port open.
  bool Remote() const { return !LocalMode && port_ != nullptr; }
  void ShowLocally(std::string_view text);
  void InterpretLocally(std::string_view text);
  void SendToCaller(std::string_view text);
  // One byte from the line into sharedKey; a time-out ends the door. When the
  // wait hook ended the wait, sharedKey keeps what IdleCheck left there.
  void ReadCallerByte();
  uint8_t UpperKey(uint8_t key) const;
  uint32_t Now() const;

  pc::Machine& machine_;
  DoorControl& door_;
  serial::SerialPort* port_ = nullptr;
  std::unique_ptr<screen::AnsiInterpreter> interpreter_;
  screen::LocalScreen local_;
};

}  // namespace term

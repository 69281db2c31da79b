#pragma once

namespace pc::host {

// The host terminal in raw mode while the door runs: no echo, no line
// editing, no signals from keys, bytes as they come. Put back as it was on
// Restore, on destruction, and by EmergencyRestore when a signal ends the
// program (the machine runs it among its emergency cleanups).
class TerminalMode {
 public:
  TerminalMode() = default;
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  // Raw mode on the terminal at inputFd; the reset of colours and cursor is
  // written to outputFd when restoring. False when inputFd is no terminal.
  bool Enter(int inputFd, int outputFd);
  void Restore();
  bool active() const { return active_; }

  // For pc::Machine::AddEmergencyCleanup: async-signal-safe; puts back the
  // terminal modes and writes a fixed "reset colours, show cursor".
  static void EmergencyRestore(void* context);
  static void* EmergencyContext();

 private:
  bool active_ = false;
};

}  // namespace pc::host

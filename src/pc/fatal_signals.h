#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/clock.h"
#include "pc/machine.h"

namespace pc {

// Runtime error numbers a fatal signal becomes.
inline constexpr uint16_t kDivisionByZeroError = 200;
inline constexpr uint16_t kStackOverflowError = 202;
inline constexpr uint16_t kSegmentationFaultError = 251;
inline constexpr uint16_t kBusError = 252;
inline constexpr uint16_t kIllegalInstructionError = 253;
inline constexpr uint16_t kAbortError = 254;

// What the signal handler calls to leave the report. Both run inside the
// handler, so they may only format into memory they own and use the
// async-signal-safe services below. report writes the report file; notify
// shows the notice, after the host terminal has been put back.
struct FatalSignalReporter {
  void (*report)(void* context, const RuntimeError& error, const DosDate& date,
                 const DosTime& time) = nullptr;
  void (*notify)(void* context, const RuntimeError& error) = nullptr;
  void* context = nullptr;
};

// While alive, SIGFPE, SIGSEGV, SIGBUS, SIGILL and SIGABRT (on an alternate
// stack, so that a stack overflow is caught too) end the program this way:
// the report is written, the machine's emergency cleanups run, the notice is
// shown (without a reporter: the runtime's own one-line message), and the
// process ends with the error number as its exit code. One guard at a time.
class FatalSignalGuard {
 public:
  FatalSignalGuard(Machine& machine, FatalSignalReporter reporter);
  ~FatalSignalGuard();
  FatalSignalGuard(const FatalSignalGuard&) = delete;
  FatalSignalGuard& operator=(const FatalSignalGuard&) = delete;

  // The reporter may be set before the guard or while it is alive (once the
  // support layers have installed it); an empty one given to the guard keeps
  // what was set. The guard's end clears it.
  static void SetReporter(FatalSignalReporter reporter);
};

// Async-signal-safe services for the reporter.
// Appends to a host file, creating it when absent; false on any failure.
bool SignalSafeAppend(const char* hostPath, const char* data, size_t size);
// Writes to the host's standard error.
void SignalSafeWriteConsole(const char* data, size_t size);
// The runtime's own message when no reporter took the error:
// "Runtime error 200 at 0012:00AF.", on the host's standard error.
void SignalSafeWriteRuntimeMessage(const RuntimeError& error);
// Clears the host terminal and puts its cursor home, when standard error is one.
void SignalSafeClearConsole();

}  // namespace pc

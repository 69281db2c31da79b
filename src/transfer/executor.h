#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace transfer {

// Called by both executors around the child's run: stage 0 before it, stage 1
// before it with the kilobytes left for the child, stage 2 after it (only when
// a command was given or the run failed), stage 3 after it, always.
using ExecStageHook = std::function<void(uint8_t stage, uint16_t value)>;

// The swap target of the current (or last) ExecSwapped, as the launch reads it.
struct SwapState {
  int32_t bytesToSwap = 0;
  bool emsActive = false;
  bool diskActive = false;
  uint16_t emsHandle = 0;
  uint16_t emsFrameSegment = 0;
  uint16_t swapFileHandle = 0;
  char swapFileName[80] = {};  // NUL-terminated, up to 79 characters
};

// Runs a child program under the door: swapped out to EMS or a swap file, or
// in place above the heap. Results: 0 the child ran; a positive DOS error
// code; -2/-3 the memory block could not be shrunk/grown (in place); -4 too
// little free memory (in place); -5 neither EMS nor a swap file (swapped).
class Executor {
 public:
  virtual ~Executor() = default;
  virtual int16_t ExecSwapped(std::string_view command, bool useShell, const ExecStageHook& hook,
                              std::string_view swapFileName) = 0;
  virtual int16_t ExecInPlace(std::string_view command, bool useShell,
                              const ExecStageHook& hook) = 0;
  // The last child's return code as DOS gives it (termination kind in the
  // high byte, exit code in the low byte).
  virtual uint16_t ChildReturnCode() = 0;
  // The swap target, read by the launch's stage hook.
  virtual const SwapState& swapState() const = 0;
  // Makes ExecInPlace report stage 1 even when a command is given.
  virtual void SetInPlaceReportMemory(bool on) = 0;
};

}  // namespace transfer

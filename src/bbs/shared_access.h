#pragma once

#include <cstdint>
#include <functional>

#include "pc/machine.h"

namespace bbs {

// Selectors of the open mode later record-file opens use. Anything else
// leaves the current open mode as it is.
enum ShareMode : uint8_t {
  ReadDenyWrite = 0,
  WriteDenyAll = 1,
  ReadWrite = 2,
  ReadDenyNone = 3,
  WriteDenyNone = 4,
};

// The DOS open-mode byte a selector stands for on a DOS of the given major
// version; the current mode when the selector is not one of the five.
uint8_t OpenModeFor(uint8_t selector, uint8_t dosMajor, uint8_t currentMode);

// Pauses between tries of an operation another node has locked.
inline constexpr uint32_t kRecordReadPauseMs = 625;
inline constexpr uint32_t kAreaFileOpenPauseMs = 750;
inline constexpr int16_t kLockedRetryLimitSeconds = 10;

// The layer every reader of the BBS's binary files goes through: the open
// mode its opens use, and the bounded retry of an operation that another
// process holds locked. One of these lives for the whole run, like the
// runtime library's file-mode variable it stands for.
class SharedAccess {
 public:
  explicit SharedAccess(pc::Machine& machine) : machine_(machine) {}

  pc::Machine& machine() { return machine_; }
  pc::dos::FileSystem& files() { return machine_.files(); }

  // The program starts in ReadWrite (0x02).
  uint8_t openMode() const { return openMode_; }
  void SelectShareMode(uint8_t selector);

  // Seconds since midnight, with hundredths, from the DOS clock.
  double TimeOfDaySeconds();
  // At least `limit` whole seconds since `start`; survives one midnight.
  bool TimedOut(double start, int16_t limit);

  // Runs `operation` until its DOS result is other than 5 (access denied:
  // locked by another process) or 10 seconds have passed, pausing
  // `pauseMs` on the machine's clock between tries. Returns the last result.
  uint16_t LockedRetry(uint32_t pauseMs, const std::function<uint16_t()>& operation);

 private:
  pc::Machine& machine_;
  uint8_t openMode_ = 0x02;
};

}  // namespace bbs

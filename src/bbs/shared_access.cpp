/*
 * Picks the open mode for later opens and repeats an operation while DOS answers access denied.
 * LockedRetry takes its start time before the first try and asks TimedOut after each denied one,
 * both on the machine's DOS clock.
 */
#include "bbs/shared_access.h"

#include "format/time_of_day.h"
#include "pc/dos/dos_error.h"

namespace bbs {

uint8_t OpenModeFor(uint8_t selector, uint8_t dosMajor, uint8_t currentMode) {
  bool sharing = dosMajor >= 3;
  switch (selector) {
    case ReadDenyWrite:
      return sharing ? 0x20 : 0x00;
    case WriteDenyAll:
      return sharing ? 0x11 : 0x01;
    case ReadWrite:
      return 0x02;
    case ReadDenyNone:
      return sharing ? 0x40 : 0x00;
    case WriteDenyNone:
      return sharing ? 0x41 : 0x01;
    default:
      return currentMode;
  }
}

void SharedAccess::SelectShareMode(uint8_t selector) {
  openMode_ = OpenModeFor(selector, machine_.dosMajor(), openMode_);
}

double SharedAccess::TimeOfDaySeconds() {
  pc::DosTime time = machine_.clock().Time();
  return time.hours * 3600.0 + time.minutes * 60.0 + time.seconds + time.hundredths / 100.0;
}

bool SharedAccess::TimedOut(double start, int16_t limit) {
  double now = TimeOfDaySeconds();
  // Past midnight the start moves back a day: 86395 becomes -5, so at 5 seconds past midnight 10
  // have elapsed.
  if (now < start) start -= format::kSecondsPerDay;
  auto elapsed = static_cast<int32_t>(now - start);
  return static_cast<int32_t>(limit) <= elapsed;
}

uint16_t SharedAccess::LockedRetry(uint32_t pauseMs, const std::function<uint16_t()>& operation) {
  double start = TimeOfDaySeconds();
  uint16_t result;
  do {
    result = operation();
    // The pause comes before the time check, so even the last denied try is followed by one.
    if (result == pc::dos::kAccessDenied) machine_.Delay(pauseMs);
  } while (result == pc::dos::kAccessDenied && !TimedOut(start, kLockedRetryLimitSeconds));
  return result;
}

}  // namespace bbs

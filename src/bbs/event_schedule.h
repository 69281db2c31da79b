#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "bbs/door_log.h"
#include "bbs/shared_access.h"
#include "format/countdown_timer.h"
#include "term/abort_reason.h"

namespace bbs {

inline constexpr size_t kEventRecordSize = 9;
inline constexpr int kEventRecordCount = 13;
inline constexpr uint8_t kTimedEventKind = 2;
inline constexpr uint8_t kEveryDay = 7;

// One SFEVENTS.DAT record as the door reads it.
struct EventRecord {
  uint8_t kind = 0;
  double timeSeconds = 0;  // seconds since midnight
  uint8_t day = 0;         // 0-6 Sunday-Saturday, 7 every day
};
EventRecord DecodeEventRecord(std::span<const uint8_t, kEventRecordSize> bytes);

// The nearest timed event today or tomorrow.
struct EventSchedule {
  bool eventPending = false;
  format::CountdownTimer eventCountdown;  // started at the seconds until the event
};

// Seconds from `nowSeconds` on weekday `today` to the nearest of the records'
// timed events today or tomorrow; 0 when none counts.
int32_t SecondsUntilNextEvent(std::span<const EventRecord> records, int32_t nowSeconds,
                              uint8_t today);

// Reads the 13 records of bbsDirectory + "SFEVENTS.DAT" and sets `schedule`.
// Returns reason 15 when the file cannot be opened or a record read; the
// debug line "  Next OTEvent is " goes to `log`.
term::AbortRequest LoadEventSchedule(SharedAccess& access, std::string_view bbsDirectory,
                                     DoorLog& log, EventSchedule& schedule);

}  // namespace bbs

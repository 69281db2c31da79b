#include "bbs/event_schedule.h"

#include <array>
#include <cmath>

#include "bbs/real48.h"
#include "bbs/record_file.h"
#include "format/day_number.h"
#include "format/path_text.h"
#include "format/time_of_day.h"
#include "format/time_picture.h"
#include "term/abort_reason.h"

namespace bbs {
namespace {

using format::kSecondsPerDay;

// The candidate of one record, or 0 when it does not count.
int32_t CandidateSeconds(const EventRecord& event, int32_t nowSeconds, uint8_t today,
                         uint8_t tomorrow) {
  if (event.kind != kTimedEventKind) return 0;
  // A time outside the day is a damaged record, not an event.
  if (!(event.timeSeconds >= 0 && event.timeSeconds < kSecondsPerDay)) return 0;
  auto eventSecond = static_cast<int32_t>(event.timeSeconds);
  if (nowSeconds > event.timeSeconds) {
    if (event.day != kEveryDay && event.day != tomorrow) return 0;
    return eventSecond + (kSecondsPerDay - nowSeconds);
  }
  if (event.day != kEveryDay && event.day != today) return 0;
  return eventSecond - nowSeconds;
}

// All the records, each read under the lock retry; false when the file does
// not open or any record is not read whole.
bool ReadEventRecords(SharedAccess& access, const std::string& path,
                      std::span<EventRecord, kEventRecordCount> records) {
  access.SelectShareMode(ReadDenyNone);
  RecordFile file(access, kEventRecordSize);
  if (file.OpenWithRetry(path, kAreaFileOpenPauseMs) != pc::dos::kOk) return false;
  for (uint32_t i = 0; i < kEventRecordCount; ++i) {
    std::array<uint8_t, kEventRecordSize> bytes{};
    if (file.ReadRecordWithRetry(i, bytes, kRecordReadPauseMs) != pc::dos::kOk) return false;
    records[i] = DecodeEventRecord(bytes);
  }
  file.Close();
  return true;
}

}  // namespace

EventRecord DecodeEventRecord(std::span<const uint8_t, kEventRecordSize> bytes) {
  EventRecord record;
  record.kind = bytes[0];
  record.timeSeconds = DecodeReal48(bytes.subspan<2, 6>());
  record.day = bytes[8];
  return record;
}

int32_t SecondsUntilNextEvent(std::span<const EventRecord> records, int32_t nowSeconds,
                              uint8_t today) {
  uint8_t tomorrow = today >= 6 ? 0 : static_cast<uint8_t>(today + 1);
  int32_t nearest = 0;
  for (const EventRecord& event : records) {
    int32_t candidate = CandidateSeconds(event, nowSeconds, today, tomorrow);
    // An event at this very second is none; letting its 0 win would also
    // hide an event found earlier in the file.
    if (candidate <= 0) continue;
    if (nearest == 0 || candidate < nearest) nearest = candidate;
  }
  return nearest;
}

term::AbortRequest LoadEventSchedule(SharedAccess& access, std::string_view bbsDirectory,
                                     DoorLog& log, EventSchedule& schedule) {
  schedule.eventPending = false;
  pc::Clock& clock = access.machine().clock();
  auto today = static_cast<uint8_t>(format::WeekdayOf(format::TodayNumber(clock)));

  std::array<EventRecord, kEventRecordCount> records;
  if (!ReadEventRecords(access, format::EnsureDirSlash(bbsDirectory) + "SFEVENTS.DAT", records)) {
    return term::kEventsUnreadable;
  }

  int32_t now = format::NowSeconds(clock);
  int32_t seconds = SecondsUntilNextEvent(records, now, today);
  if (seconds == 0) return std::nullopt;
  schedule.eventPending = true;
  schedule.eventCountdown.StartSeconds(clock.Ticks(), seconds);
  int32_t at = now + seconds;
  if (at > kSecondsPerDay) at -= kSecondsPerDay;
  log.WriteDebugLine("  Next OTEvent is " + format::FormatTime12("HH:mm te", at));
  return std::nullopt;
}

}  // namespace bbs

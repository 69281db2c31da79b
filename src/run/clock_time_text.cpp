/*
 * Formats the machine clock's current time, caps it at 12 characters and drops one leading blank
 * if present.
 */
#include "run/clock_time_text.h"

#include "format/time_of_day.h"
#include "format/time_picture.h"

namespace run {

std::string ClockTimeText(const pc::Clock& clock) {
  std::string text = format::FormatTime12("HH:mm:ss te", format::NowSeconds(clock));
  if (text.size() > 12) text.resize(12);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace run

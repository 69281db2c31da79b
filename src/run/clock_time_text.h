#pragma once

#include <string>

#include "pc/clock.h"

namespace run {

// The time of day on the 12-hour clock for log lines: "3:05:09 pm", "10:00:00 am".
std::string ClockTimeText(const pc::Clock& clock);

}  // namespace run

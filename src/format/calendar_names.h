#pragma once

#include <string_view>

namespace format {

// "January" for 1 ... "December" for 12; empty outside.
std::string_view MonthName(int month);
// "Sunday" for 0 ... "Saturday" for 6; empty outside.
std::string_view DayName(int weekday);

}  // namespace format

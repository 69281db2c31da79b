#include "pc/dos/date_time.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

// The weekday DOS reports for its first and last dates and the leap days and
// century turn between them.
TEST(DosDateTime, WeekdayOfTheDosRange) {
  struct Case {
    uint8_t day, month;
    uint16_t year;
    uint8_t weekday;
  } cases[] = {{1, 1, 1980, 2}, {29, 2, 1980, 5}, {29, 2, 2000, 2}, {31, 12, 2099, 4},
               {1, 1, 2100, 5}, {28, 2, 2100, 0}, {1, 3, 2100, 1},  {31, 12, 2107, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(WeekdayOf(c.day, c.month, c.year), c.weekday)
        << int{c.day} << "." << int{c.month} << "." << c.year;
  }
}

}  // namespace
}  // namespace pc

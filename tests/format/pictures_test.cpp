/*
 * Checks the formatting of dates, 12-hour times and numbers by pictures, texts in which certain
 * characters stand for places to fill and the others are copied. Each table pairs a picture and a
 * value with the exact result, blanks included, since the picture sets the width.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/date_picture.h"
#include "format/day_number.h"
#include "format/number_picture.h"
#include "format/time_of_day.h"
#include "format/time_picture.h"

namespace format {
namespace {

TEST(DatePictureTest, Pictures) {
  const int32_t march7 = DayNumberOf(7, 3, 1994);
  const int32_t december25 = DayNumberOf(25, 12, 2026);
  struct Case {
    const char* picture;
    int32_t day;
    std::string expected;
  };
  // Small letters fill a number with zeros and capitals fill it with blanks. For names, the count
  // of letters is the width: nine w give "Friday" and three blanks, and WWW gives capitals.
  // Without a date the first group of each letter is blanked, while a second mm stays as it is.
  // Results end after 40 characters.
  const Case cases[] = {
      {"mm-dd-yy", march7, "03-07-94"},
      {"  mm-dd-yy", march7, "  03-07-94"},
      {"mm/dd/yyyy", march7, "03/07/1994"},
      {"MM/DD/YY", march7, " 3/ 7/94"},
      {"yyyyyy", march7, "001994"},
      {"w, n d, yyyy", march7, "M, M 7, 1994"},
      {"wwwwwwwww nnnnnnnnnn dd", december25, "Friday    December   25"},
      {"WWW NNN", december25, "FRI DEC"},
      {"TIGER-1234 #?", march7, "TIGER-1234 #?"},
      {"mm-dd-yy", NoDate, "  -  -  "},
      {"mm-dd-yy mm", NoDate, "  -  -   mm"},
      {"1234567890123456789012345678901234567890XYZ", march7,
       "1234567890123456789012345678901234567890"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDate(c.picture, c.day), c.expected) << c.picture;
}

TEST(TimePictureTest, Pictures) {
  struct Case {
    const char* picture;
    int32_t time;
    std::string expected;
  };
  // Hour 0 is shown as 12 am and hour 12 as 12 pm. NoTime blanks the digits but still yields "am".
  const Case cases[] = {
      {"HH:mm:ss te", SecondsOfDay(9, 5, 7), " 9:05:07 am"},
      {"HH:mm:ss te", SecondsOfDay(0, 30, 0), "12:30:00 am"},
      {"HH:mm:ss te", SecondsOfDay(13, 45, 30), " 1:45:30 pm"},
      {"HH:mm te", SecondsOfDay(18, 0, 0), " 6:00 pm"},
      {"HH:mm te", SecondsOfDay(12, 0, 0), "12:00 pm"},
      {"HH:mm te", SecondsOfDay(0, 0, 0), "12:00 am"},
      {"HH:mm te", SecondsOfDay(11, 59, 59), "11:59 am"},
      {"hh:mm", SecondsOfDay(15, 5, 0), "03:05"},  // 12-hour even without a t
      {"MM:ss", SecondsOfDay(1, 2, 3), " 2:03"},
      {"HH:mm te", NoTime, "  :   am"},
      {"", SecondsOfDay(1, 2, 3), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTime12(c.picture, c.time), c.expected) << c.picture << " " << c.time;
  }
}

TEST(NumberPictureTest, Pictures) {
  struct Case {
    const char* picture;
    int32_t value;
    std::string expected;
  };
  // #, @ and * fill unused places with blanks, zeros and stars. A value that does not fit turns
  // the digit places into stars, and the minus needs room too: -99 fits ###, -100 does not. A
  // comma that is not needed can give its place to the sign, so -234 fits #,###. Only the first
  // group of places is filled.
  const Case cases[] = {
      {"#,###,###", 1234, "    1,234"},
      {"#,###,###", 0, "        0"},
      {"#,###,###", 1234567, "1,234,567"},
      {"#,###,###", 9999999, "9,999,999"},
      {"#,###,###", 12345678, "*,***,***"},
      {"#,###,###", 10000000, "*,***,***"},
      {"#,###,###", -1234, "   -1,234"},
      {"#,###,###", -123, "     -123"},
      {"#,###,###", -1234567, "*,***,***"},
      {"###", 7, "  7"},
      {"###", 1234, "***"},
      {"###", -5, " -5"},
      {"###", -99, "-99"},
      {"###", -100, "***"},
      {"#", 0, "0"},
      {"#", 10, "*"},
      {"#,###", -234, " -234"},
      {"@@@@", 42, "0042"},
      {"****", 42, "**42"},
      {"Area ### of ###", 12, "Area  12 of ###"},
      {"-###", -5, "-  5"},
      {"-###", 5, "   5"},
      {"+###", 5, "+  5"},
      {"###.##", 12, " 12.00"},
      {"$#,###", 123, "  $123"},
      {"no picture", 5, "no picture"},
      {"###", INT32_MIN, "***"},
      {"#,###,###,###", INT32_MIN, "*,***,***,***"},
      {"##,###,###,###", INT32_MIN, "-2,147,483,648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.picture, c.value), c.expected) << c.picture << " " << c.value;
  }
}

TEST(NumberPictureTest, NumberText) {
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-42), "-42");
  // The magnitude of INT32_MIN does not fit into an int32_t, so simply negating the value would
  // overflow.
  EXPECT_EQ(NumberText(INT32_MIN), "-2147483648");
}

}  // namespace
}  // namespace format

/*
 * Checks the exact wording and layout of runtime error reports: message texts, times, dates,
 * addresses and the framed notice. Apart from the direct calls to ErrorText, the tests append
 * pieces to a ReportText and compare its whole view, so a stray space or digit fails them. The
 * last two tests cover the buffer's limit and the conversion for a host terminal.
 */
#include "errors/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace errors {
namespace {

// The prefix depends on the number's range, and a number without a text of its own is shown as
// digits, such as 149 under I/O ERROR. Zero, negatives and 250 upwards are unknown.
TEST(ReportTextTest, ErrorTexts) {
  struct Case {
    int32_t number;
    const char* text;
  };
  const Case cases[] = {
      {2, "DOS ERROR: File not found"},
      {7, "DOS ERROR: 7"},
      {99, "DOS ERROR: 99"},
      {100, "I/O ERROR: Disk read error"},
      {106, "I/O ERROR: Invalid numeric format"},
      {149, "I/O ERROR: 149"},
      {152, "CRITICAL ERROR: Drive not ready"},
      {199, "CRITICAL ERROR: 199"},
      {200, "FATAL ERROR: Division by zero"},
      {201, "FATAL ERROR: Range check"},
      {214, "FATAL ERROR: Collection overflow error"},
      {249, "FATAL ERROR: 249"},
      {250, "UNKNOWN ERROR: 250"},
      {999, "UNKNOWN ERROR: 999"},
      {0, "UNKNOWN ERROR: 0"},
      {-3, "UNKNOWN ERROR: -3"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.number), c.text) << c.number;
}

std::string TimeText(uint8_t hours, uint8_t minutes, uint8_t seconds) {
  ReportText text;
  AppendTimeText(text, {hours, minutes, seconds, 0});
  return std::string(text.view());
}

TEST(ReportTextTest, TwelveHourClock) {
  // Hours 0 and 12 both show as 12, and 13 becomes 1. Only minutes and seconds are padded.
  EXPECT_EQ(TimeText(0, 30, 0), "12:30:00 a.m.");
  EXPECT_EQ(TimeText(9, 0, 5), "9:00:05 a.m.");
  EXPECT_EQ(TimeText(11, 59, 59), "11:59:59 a.m.");
  EXPECT_EQ(TimeText(12, 0, 0), "12:00:00 p.m.");
  EXPECT_EQ(TimeText(13, 5, 9), "1:05:09 p.m.");
  EXPECT_EQ(TimeText(23, 59, 59), "11:59:59 p.m.");
}

TEST(ReportTextTest, DateAndAddress) {
  ReportText text;
  AppendDateText(text, {7, 3, 1994, 1});
  text.Append("|");
  AppendDateText(text, {20, 12, 2026, 9});  // a weekday DOS cannot give is worked out
  text.Append("|");
  // The high 16 bits go before the colon, the low 16 after it.
  AppendErrorAddress(text, 0x001200AF);
  text.Append("|");
  AppendErrorAddress(text, 0xFFFF0001);
  EXPECT_EQ(text.view(), "Monday March 7, 1994|Sunday December 20, 2026|0012:00AF|FFFF:0001");
}

TEST(ReportTextTest, NoticeIsSixtyColumnsWide) {
  ReportText text;
  AppendNotice(text, {201, 0x001200AF});
  std::string shade5(5, '\xB1');
  // The text row is 5 + 50 + 5 = 60 columns. The row below draws its right border first, then
  // returns to column one for the left border and the text.
  std::string expected = "\a\r\n" + std::string(60, '\xB1') + "\r\n" + shade5 +
                         "      Runtime error 201 at location 0012:00AF     " + shade5 + "\r\n" +
                         std::string(55, ' ') + shade5 + "\r" + shade5 +
                         "      FATAL ERROR: Range check\r\n" + std::string(60, '\xB1') + "\r\n";
  EXPECT_EQ(text.view(), expected);
  size_t frameLine = expected.find(shade5 + "      Runtime");
  EXPECT_EQ(expected.find("\r\n", frameLine) - frameLine, 60u);
}

TEST(ReportTextTest, NumbersAndTheBufferLimit) {
  ReportText text;
  // The width pads but does not cut: 5 becomes "  5", while 12345 stays whole.
  text.AppendNumber(5, 3);
  text.AppendNumber(12345, 3);
  text.AppendNumber(-7);
  text.AppendHex4(0xAF);
  EXPECT_EQ(text.view(), "  512345-700AF");
  text.AppendRepeated('x', ReportText::kCapacity * 2);
  EXPECT_EQ(text.view().size(), ReportText::kCapacity);
}

TEST(ReportTextTest, HostTerminalForm) {
  ReportText text;
  // The literal is split because the A would otherwise be read as another hex digit.
  AppendForHostTerminal(text,
                        "\a\xB1"
                        "A\xE1");
  EXPECT_EQ(text.view(),
            "\a\xE2\x96\x92"
            "A?");
}

}  // namespace
}  // namespace errors

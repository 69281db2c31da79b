/*
 * Builds the texts of a runtime error in a fixed buffer: the lines for the report file, the framed
 * notice, and the notice recoded for a host terminal. The small Append functions for numbers,
 * dates, times and addresses write one after another into the same ReportText, and the two larger
 * layouts are put together from them. They take the error, date and time as arguments and read no
 * machine state, so the normal end and a signal handler can share them. Text that does not fit is
 * dropped without a sign to the caller.
 */
#include "errors/report_text.h"

#include <algorithm>
#include <cstring>

#include "format/calendar_names.h"
#include "run/version.h"

namespace errors {
namespace {

constexpr char kShade = '\xB1';
constexpr size_t kNoticeWidth = 60;
constexpr size_t kReportRuleWidth = 56;
constexpr std::string_view kIndent = "           ";  // eleven blanks

struct Message {
  int32_t number;
  std::string_view text;
};

constexpr Message kMessages[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Can't remove current dir"},
    {17, "Can't rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown diskette type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check"},
    {202, "Stack overflow"},
    {203, "Heap overflow"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration"},
    {213, "Collection Index out of range"},
    {214, "Collection overflow error"},
};

// The class comes from the range alone, so a number without a message still has one: 7 is "DOS".
// Zero, negative numbers and those from 250 up are "UNKNOWN".
std::string_view ClassOf(int32_t number) {
  if (number >= 1 && number <= 99) return "DOS";
  if (number >= 100 && number <= 149) return "I/O";
  if (number >= 150 && number <= 199) return "CRITICAL";
  if (number >= 200 && number <= 249) return "FATAL";
  return "UNKNOWN";
}

void AppendTwoDigits(ReportText& out, int value) {
  if (value < 10) out.Append("0");
  out.AppendNumber(value);
}

}  // namespace

void ReportText::Append(std::string_view text) {
  // size_ never passes kCapacity, so the subtraction cannot wrap; once the buffer is full, count
  // is 0.
  size_t count = std::min(text.size(), kCapacity - size_);
  // An empty view may hold a null pointer, as AppendLine's default argument does, and memcpy must
  // not be given one even for no bytes.
  if (count == 0) return;
  std::memcpy(bytes_ + size_, text.data(), count);
  size_ += count;
}

void ReportText::AppendRepeated(char c, size_t count) {
  count = std::min(count, kCapacity - size_);
  std::memset(bytes_ + size_, c, count);
  size_ += count;
}

// The digits are collected from the last to the first and then written out backwards. Twelve
// places are enough for the longest int32 value, ten digits and a sign.
void ReportText::AppendNumber(int32_t value, size_t width) {
  char digits[12];
  size_t count = 0;
  // Widened before the sign is turned, because the lowest int32 value has no positive counterpart
  // in 32 bits.
  int64_t magnitude = value < 0 ? -int64_t{value} : value;
  // The loop runs at least once, so that 0 gives one digit and not an empty text.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[count++] = '-';
  // The sign counts towards the width: -5 in 3 places gets one blank in front.
  if (width > count) AppendRepeated(' ', width - count);
  while (count > 0) Append(std::string_view(&digits[--count], 1));
}

void ReportText::AppendHex4(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Takes four bits at a time from the top, which keeps leading zeros: 0x00AF gives 0, 0, A, F.
  for (int shift = 12; shift >= 0; shift -= 4) {
    Append(std::string_view(&kDigits[(value >> shift) & 0xF], 1));
  }
}

void ReportText::AppendLine(std::string_view text) {
  Append(text);
  Append("\r\n");
}

void AppendErrorText(ReportText& out, int32_t number) {
  out.Append(ClassOf(number));
  out.Append(" ERROR: ");
  for (const Message& message : kMessages) {
    if (message.number == number) {
      out.Append(message.text);
      return;
    }
  }
  // Without a message the number itself takes its place: 7 gives "DOS ERROR: 7".
  out.AppendNumber(number);
}

// Returns a copy, since the view points into the local buffer. The std::string may allocate, so
// this form is not for a signal handler.
std::string ErrorText(int32_t number) {
  ReportText text;
  AppendErrorText(text, number);
  return std::string(text.view());
}

void AppendDateText(ReportText& out, const pc::DosDate& date) {
  // A weekday above 6 is not a day, so it is worked out from the date instead.
  int weekday = date.weekday <= 6 ? date.weekday : pc::WeekdayOf(date.day, date.month, date.year);
  out.Append(format::DayName(weekday));
  out.Append(" ");
  out.Append(format::MonthName(date.month));
  out.Append(" ");
  out.AppendNumber(date.day);
  out.Append(", ");
  out.AppendNumber(date.year);
}

void AppendTimeText(ReportText& out, const pc::DosTime& time) {
  // Midnight and noon both leave 0 and are shown as 12: hour 0 is 12 a.m., hour 12 is 12 p.m.,
  // hour 13 is 1 p.m.
  int hours = time.hours % 12 == 0 ? 12 : time.hours % 12;
  out.AppendNumber(hours);
  out.Append(":");
  AppendTwoDigits(out, time.minutes);
  out.Append(":");
  AppendTwoDigits(out, time.seconds);
  out.Append(time.hours < 12 ? " a.m." : " p.m.");
}

// The high 16 bits come before the colon and the low 16 after it: 0x001200AF gives "0012:00AF".
void AppendErrorAddress(ReportText& out, uint32_t address) {
  out.AppendHex4(static_cast<uint16_t>(address >> 16));
  out.Append(":");
  out.AppendHex4(static_cast<uint16_t>(address & 0xFFFF));
}

void AppendReportLines(ReportText& out, std::string_view programName, const pc::RuntimeError& error,
                       const pc::DosDate& date, const pc::DosTime& time) {
  out.AppendLine();
  out.Append(programName);
  out.Append(run::kVersionTag);
  out.AppendLine(" - Error encountered on");
  AppendDateText(out, date);
  out.Append(" at ");
  AppendTimeText(out, time);
  out.AppendLine();
  out.AppendLine("Please report the following:");
  out.AppendRepeated('=', kReportRuleWidth);
  out.AppendLine();
  out.AppendLine();
  out.Append(kIndent);
  out.Append("Runtime error ");
  // Three places keep the address in the same column for numbers up to 999: error 2 is written
  // with two blanks before it.
  out.AppendNumber(error.number, 3);
  out.Append(" at location ");
  AppendErrorAddress(out, error.address);
  out.AppendLine();
  out.Append(kIndent);
  AppendErrorText(out, error.number);
  out.AppendLine();
  out.AppendLine();
  out.AppendRepeated('-', kReportRuleWidth);
  out.AppendLine();
}

void AppendNotice(ReportText& out, const pc::RuntimeError& error) {
  out.AppendLine("\a");
  out.AppendRepeated(kShade, kNoticeWidth);
  out.AppendLine();
  out.AppendRepeated(kShade, 5);
  // This row adds up to kNoticeWidth while the number fits three places: 5 + 6, then 14 + 3 + 13 +
  // 9 for the text and address, then 5 + 5 make 60. A change to the wording needs new blank
  // counts.
  out.AppendRepeated(' ', 6);
  out.Append("Runtime error ");
  out.AppendNumber(error.number, 3);
  out.Append(" at location ");
  AppendErrorAddress(out, error.address);
  out.AppendRepeated(' ', 5);
  out.AppendRepeated(kShade, 5);
  out.AppendLine();
  // The right-hand frame first, then the text over it from the line's start.
  out.AppendRepeated(' ', kNoticeWidth - 5);
  out.AppendRepeated(kShade, 5);
  // A CR without LF goes back to the start of the same row, so the error text can have any length
  // without its padding being worked out. The text starts in column 12, under the one in the row
  // above.
  out.Append("\r");
  out.AppendRepeated(kShade, 5);
  out.AppendRepeated(' ', 6);
  AppendErrorText(out, error.number);
  out.AppendLine();
  out.AppendRepeated(kShade, kNoticeWidth);
  out.AppendLine();
}

// One shading byte becomes three bytes of UTF-8, so a full row of 60 takes 180 bytes of the
// buffer. Bytes below 0x80, among them the bell, CR and LF, pass through unchanged.
void AppendForHostTerminal(ReportText& out, std::string_view cp437) {
  for (char c : cp437) {
    if (c == kShade) {
      out.Append("\xE2\x96\x92");
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      out.Append("?");
    } else {
      out.Append(std::string_view(&c, 1));
    }
  }
}

}  // namespace errors

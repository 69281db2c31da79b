/*
 * Formats the fixed-width text of file listings: a size helper's result goes into ListingLine,
 * which adds the short date, and JoinLines ends the finished lines.
 */
#include "mkbbs/text_layouts.h"

#include <cstdio>

namespace mkbbs {

std::string ShortDate(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", date.month % 100, date.day % 100,
                date.year % 100);
  return text;
}

namespace {

std::string InNinePlaces(const std::string& text) {
  return std::string(text.size() < 9 ? 9 - text.size() : 0, ' ') + text;
}

}  // namespace

std::string SizeField(int64_t size) {
  // 9,999,999 already fills the nine places, so a larger size gets a nine-character filler that
  // keeps the columns aligned.
  if (size > 9999999) return "*,***,***";
  std::string digits = std::to_string(size);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits is left: 1234567 gets one before the 2 and
    // the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return InNinePlaces(grouped);
}

std::string PlainSizeField(int64_t size) {
  return InNinePlaces(std::to_string(size));
}

std::string ListingLine(const std::string& name, const std::string& sizeField,
                        const CalendarDate& date, const std::string& description) {
  std::string padded = name;
  if (padded.size() < 12) padded.append(12 - padded.size(), ' ');
  return padded + sizeField + "  " + ShortDate(date) + "  " + description;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace mkbbs

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkbbs {

// A date as the listings and drop files show it.
struct CalendarDate {
  int day = 1;
  int month = 1;
  int year = 1994;
};

// "mm-dd-yy".
std::string ShortDate(const CalendarDate& date);
// A size right-aligned in nine places with thousands commas ("#,###,###").
std::string SizeField(int64_t size);
// A size as some listings give it: plain digits right-aligned in nine places.
std::string PlainSizeField(int64_t size);

// One listing line without its line end: name padded to 12, the size field,
// two blanks and the date, two blanks, the description.
std::string ListingLine(const std::string& name, const std::string& sizeField,
                        const CalendarDate& date, const std::string& description);

// Joins lines, each ended by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace mkbbs

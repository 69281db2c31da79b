#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace format {

// Fills the letters of a date picture ("mm-dd-yy", "w, n d, yyyy"): m month,
// d day, y year, n month name, w day name; lower-case number letters pad with
// zeros, upper-case with blanks; upper-case name letters upper-case the name.
// At most 40 characters. NoDate blanks the fields.
std::string FormatDate(std::string_view picture, int32_t dayNumber);

}  // namespace format

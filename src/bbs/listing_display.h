#pragma once

#include <string>
#include <string_view>

namespace bbs {

// The 18th character is a comma: the thousands comma of a size of 1,000
// bytes or more, which marks a line laid out in the listing's columns.
bool HasListingColumns(std::string_view line);

// Such a line in colour, into `coloured` (whose room a caller showing many
// lines reuses): bright white in front, yellow before the size, light green
// before the date and light cyan before the description.
void ColourListingColumns(std::string_view line, std::string& coloured);

}  // namespace bbs

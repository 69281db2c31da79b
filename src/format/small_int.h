#pragma once

#include <cstdint>
#include <string_view>

namespace format {

struct SmallIntResult {
  bool ok = false;
  int16_t value = 0;  // not meaningful when !ok
};

// Blanks around it are removed and the rest read as a signed 16-bit decimal
// integer (an optional sign, then digits); anything else is a failure.
SmallIntResult ParseSmallInt(std::string_view text);

}  // namespace format

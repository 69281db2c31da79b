#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace format {

// Right-aligns a value in a number picture: "#,###,###" gives "    1,234" for
// 1234; a value that does not fit turns every digit place into '*'.
std::string FormatNumber(std::string_view picture, int32_t value);

// Plain decimal text, no padding.
std::string NumberText(int32_t value);

}  // namespace format

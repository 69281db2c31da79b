#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace format {

// Fills a time picture on the 12-hour clock ("HH:mm:ss te" gives " 9:05:07 am"):
// h, m, s as numbers (upper case blank-padded, lower case zero-padded), t the
// morning/afternoon letter, e the "m" after it. The text has the picture's length.
std::string FormatTime12(std::string_view picture, int32_t time);

}  // namespace format

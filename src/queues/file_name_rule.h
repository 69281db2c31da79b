#pragma once

#include <string_view>

namespace queues {

// A name the caller may queue or announce: DOS name characters only (no
// blank, wildcard, separator or byte from 0x80 up), and when it has a dot,
// at most eight characters before the first one and three after it.
bool IsValidFileName(std::string_view name);

}  // namespace queues

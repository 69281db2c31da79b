#pragma once

#include <string_view>

namespace pc::host {

// Whole writes to the process's standard output and error; given up
// quietly when nobody reads them any more.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

}  // namespace pc::host

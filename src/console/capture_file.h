#pragma once

#include <cstdint>
#include <string_view>

#include "pc/dos/file_system.h"

namespace console {

inline constexpr std::string_view kCaptureFile = "TANDREL.CAP";

// Appends the chat's scroll-back text to TANDREL.CAP in the current
// directory, created when missing, in one append, so that two nodes
// capturing into one directory never interleave. Returns the DOS result.
uint16_t AppendCapture(pc::dos::FileSystem& files, std::string_view text);

}  // namespace console

#pragma once

#include <string_view>

namespace hslink {

// What this program tells the caller on the line, between ZMODEM sessions,
// where the caller's terminal shows it as text.
inline constexpr std::string_view kUploadPrompt =
    "\r\nStart a ZMODEM upload now, or press Enter to finish.\r\n";
inline constexpr std::string_view kNothingExchanged = "\r\nNo files were exchanged.\r\n";

// Writes the text to the line, waiting a moment for room; a line that is
// gone or full loses it, which only the caller's screen notices.
void TellCaller(int lineFd, std::string_view text);

}  // namespace hslink

#pragma once

#include <string>
#include <string_view>

namespace caller {

// What a BBS caller's terminal does with the door's bytes that a host terminal
// would not: form feed clears the screen, and bytes above 7Fh are the PC's
// code-page-437 glyphs, shown here as their UTF-8 characters. ANSI sequences
// and every other byte pass unchanged.
std::string TranslateForScreen(std::string_view doorBytes);

}  // namespace caller

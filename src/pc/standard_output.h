#pragma once

#include <string_view>

namespace pc {

// What the program answers without starting a door (--help, --version) goes
// straight to the host's standard output. The text is the door's own, in
// code page 437; the host terminal is shown it in UTF-8, as the console is.
void WriteDosTextToStandardOutput(std::string_view dosText);

}  // namespace pc

#pragma once

namespace pc {

// Whether the local screen is drawn in the host terminal the door was started
// in, or kept undrawn (the keys, if any, then come from standard input).
enum class ConsoleMode { kTerminal, kHeadless };

}  // namespace pc

#pragma once

#include <cstdint>
#include <optional>

namespace term {

// The door's one-byte key code, the same for the caller's and the console's keys:
// ordinary characters are their own codes, extended keys are folded from their
// scan code (FoldScanCode).
inline constexpr uint8_t kKeyBell = 7;
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEsc = 27;
inline constexpr uint8_t kKeyShiftTab = 143;
inline constexpr uint8_t kKeyF1 = 187;
inline constexpr uint8_t kKeyF3 = 189;
inline constexpr uint8_t kKeyF6 = 192;
inline constexpr uint8_t kKeyF7 = 193;
inline constexpr uint8_t kKeyF9 = 195;
inline constexpr uint8_t kKeyF10 = 196;
inline constexpr uint8_t kKeyHome = 199;
inline constexpr uint8_t kKeyUp = 200;
inline constexpr uint8_t kKeyLeft = 203;
inline constexpr uint8_t kKeyRight = 205;
inline constexpr uint8_t kKeyEnd = 207;

// The key code of an extended key (one reported as a 0 byte and this scan code),
// or nothing for a scan code the door does not know; such a key is dropped.
// Scan codes 128-140 fold to scan + 6 and so share codes with Shift-Tab and
// Alt-Q/W/E; the door treats those alike.
std::optional<uint8_t> FoldScanCode(uint8_t scan);

}  // namespace term

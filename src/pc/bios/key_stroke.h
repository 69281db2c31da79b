#pragma once

#include <cstdint>

namespace pc::bios {

// One entry of the BIOS keyboard buffer: the character and the key's scan
// code. Extended keys (function keys, cursor keys, Alt combinations) carry
// character 0 and their scan code, as INT 16h hands them out.
struct KeyStroke {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Scan codes of the extended keys.
namespace scan {
inline constexpr uint8_t kEscape = 0x01;
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;  // also Shift-Tab, with character 0
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kF1 = 0x3B;       // F1..F10: 3Bh..44h
inline constexpr uint8_t kShiftF1 = 0x54;  // ..5Dh
inline constexpr uint8_t kCtrlF1 = 0x5E;   // ..67h
inline constexpr uint8_t kAltF1 = 0x68;    // ..71h
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
inline constexpr uint8_t kShiftF11 = 0x87;
inline constexpr uint8_t kShiftF12 = 0x88;
inline constexpr uint8_t kCtrlF11 = 0x89;
inline constexpr uint8_t kCtrlF12 = 0x8A;
inline constexpr uint8_t kAltF11 = 0x8B;
inline constexpr uint8_t kAltF12 = 0x8C;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPageUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPageDown = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kDelete = 0x53;
inline constexpr uint8_t kCtrlLeft = 0x73;
inline constexpr uint8_t kCtrlRight = 0x74;
inline constexpr uint8_t kCtrlEnd = 0x75;
inline constexpr uint8_t kCtrlPageDown = 0x76;
inline constexpr uint8_t kCtrlHome = 0x77;
inline constexpr uint8_t kAlt1 = 0x78;  // Alt-1..Alt-9, Alt-0: 78h..81h
inline constexpr uint8_t kAltMinus = 0x82;
inline constexpr uint8_t kAltEquals = 0x83;
inline constexpr uint8_t kCtrlPageUp = 0x84;
}  // namespace scan

// An extended key: character 0 and the scan code.
constexpr KeyStroke ExtendedKey(uint8_t scanCode) {
  return KeyStroke{0, scanCode};
}

// Function key n (1..12) with the modifiers the BIOS distinguishes.
enum class Modifier { kNone, kShift, kCtrl, kAlt };
KeyStroke FunctionKey(int number, Modifier modifier = Modifier::kNone);

// Alt with a letter (either case) or a digit; {0,0} for any other character.
KeyStroke AltKey(char letterOrDigit);

// The stroke a US keyboard produces for an ASCII character: printable
// characters with the scan code of their key, Enter, Backspace, Tab, Esc and
// the Ctrl letters. Bytes above 127 get scan code 0 (as typed on the keypad).
KeyStroke StrokeForCharacter(uint8_t character);

}  // namespace pc::bios

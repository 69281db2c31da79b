/*
 * Works out the character and scan code for a function key, an Alt combination or a typed
 * character. Letters and printable characters are looked up in one keyboard table; function keys
 * and Alt digits are counted up from base codes. Keys that cannot be matched give {0,0}, but
 * StrokeForCharacter keeps the character.
 */
#include "pc/bios/key_stroke.h"

#include <array>
#include <string_view>

#include "pc/dos/ascii_case.h"

namespace pc::bios {
namespace {

// Scan codes of the US keyboard's character keys, by the unshifted and the
// shifted character they type.
struct KeyRow {
  // Both strings list neighbouring keys in the same order and must be equally long, since one
  // index serves both: 'c' is fourth in its row, so its code is 0x2B + 3 = 0x2E.
  uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};

constexpr std::array<KeyRow, 5> kKeyRows = {{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

uint8_t ScanOfCharacter(char c) {
  for (const KeyRow& row : kKeyRows) {
    for (size_t i = 0; i < row.plain.size(); ++i) {
      if (row.plain[i] == c || row.shifted[i] == c) return static_cast<uint8_t>(row.firstScan + i);
    }
  }
  return 0;
}

}  // namespace

KeyStroke FunctionKey(int number, Modifier modifier) {
  if (number >= 1 && number <= 10) {
    // Indexed by Modifier, so the order must match the enum. Shift-F3 is 0x54 + 2 = 0x56.
    static constexpr uint8_t kBase[] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
    return ExtendedKey(static_cast<uint8_t>(kBase[static_cast<int>(modifier)] + number - 1));
  }
  if (number == 11 || number == 12) {
    static constexpr uint8_t kBase[] = {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
    return ExtendedKey(static_cast<uint8_t>(kBase[static_cast<int>(modifier)] + number - 11));
  }
  return KeyStroke{};
}

KeyStroke AltKey(char letterOrDigit) {
  char c = AsciiLower(letterOrDigit);
  if (c >= 'a' && c <= 'z') return ExtendedKey(ScanOfCharacter(c));
  if (c >= '1' && c <= '9') return ExtendedKey(static_cast<uint8_t>(scan::kAlt1 + (c - '1')));
  // The 0 key follows 9 on the number row, hence 0x78 + 9 = 0x81.
  if (c == '0') return ExtendedKey(static_cast<uint8_t>(scan::kAlt1 + 9));
  if (c == '-') return ExtendedKey(scan::kAltMinus);
  if (c == '=') return ExtendedKey(scan::kAltEquals);
  return KeyStroke{};
}

KeyStroke StrokeForCharacter(uint8_t character) {
  switch (character) {
    case 8:
    case 127:
      return KeyStroke{8, scan::kBackspace};
    case 9:
      return KeyStroke{9, scan::kTab};
    case 10:
      return KeyStroke{10, scan::kEnter};  // Ctrl-Enter
    case 13:
      return KeyStroke{13, scan::kEnter};
    case 27:
      return KeyStroke{27, scan::kEscape};
    case 0:
      return KeyStroke{0, 0x03};  // Ctrl-2
    case 0x1C:
      return KeyStroke{0x1C, 0x2B};  // Ctrl-backslash
    case 0x1D:
      return KeyStroke{0x1D, 0x1B};  // Ctrl-]
    case 0x1E:
      return KeyStroke{0x1E, 0x07};  // Ctrl-6
    case 0x1F:
      return KeyStroke{0x1F, 0x0C};  // Ctrl-minus
    default:
      break;
  }
  // The switch has to come first: 8, 9, 10 and 13 are in this range too and would come out as the
  // H, I, J and M keys. Character 3, Ctrl-C, gets the scan code of 'c'.
  if (character >= 1 && character <= 26) {
    return KeyStroke{character, ScanOfCharacter(static_cast<char>('a' + character - 1))};
  }
  if (character < 128) return KeyStroke{character, ScanOfCharacter(static_cast<char>(character))};
  return KeyStroke{character, 0};
}

}  // namespace pc::bios

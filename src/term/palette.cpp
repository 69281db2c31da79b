/*
 * Builds ANSI colour sequences from PC colour indexes and keeps the fixed ones for reuse. The
 * named colours pick an instantiation of Fixed by combining a base colour with kBright and kBlink;
 * its first call has ColorSequence make the string, and later calls return a reference to that
 * same string.
 */
#include "term/palette.h"

namespace term {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, white) to the
// ANSI colour digit.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// The values index kAnsiDigit, so both must stay in the same order.
enum PcColor : uint8_t { kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kWhite };
constexpr uint8_t kBright = 8;
constexpr uint8_t kBlink = 16;

// Built once on first use: the door sends these on every menu line.
template <uint8_t foreground, uint8_t background = kBlack>
const std::string& Fixed() {
  // Each foreground and background pair is its own instantiation with its own static string, so
  // colours never overwrite one another.
  static const std::string sequence = ColorSequence(foreground, background);
  return sequence;
}

}  // namespace

std::string ColorSequence(uint8_t foreground, uint8_t background) {
  // Foreground 14 (brown 6 + bright 8) on background 0 becomes ESC "[0;1;33;40m"; adding blink,
  // 30, puts "5;" after the "1;".
  std::string sequence = "\x1b[0;";
  if (foreground & kBright) sequence += "1;";
  if (foreground & kBlink) sequence += "5;";
  sequence += '3';
  // The remainder drops the bright and blink bits and keeps the index inside the table: 14 % 8 is
  // 6, digit '3'.
  sequence += kAnsiDigit[foreground % 8];
  sequence += ";4";
  sequence += kAnsiDigit[background % 8];
  sequence += 'm';
  return sequence;
}

const std::string& Green() {
  return Fixed<kGreen>();
}
const std::string& Cyan() {
  return Fixed<kCyan>();
}
const std::string& BlinkingRed() {
  return Fixed<kRed | kBlink>();
}
const std::string& Magenta() {
  return Fixed<kMagenta>();
}
const std::string& Brown() {
  return Fixed<kBrown>();
}
const std::string& LightBlue() {
  return Fixed<kBlue | kBright>();
}
const std::string& LightGreen() {
  return Fixed<kGreen | kBright>();
}
const std::string& BlinkingLightGreen() {
  return Fixed<kGreen | kBright | kBlink>();
}
const std::string& LightCyan() {
  return Fixed<kCyan | kBright>();
}
const std::string& LightRed() {
  return Fixed<kRed | kBright>();
}
const std::string& BlinkingLightRed() {
  return Fixed<kRed | kBright | kBlink>();
}
const std::string& LightMagenta() {
  return Fixed<kMagenta | kBright>();
}
const std::string& BlinkingLightMagenta() {
  return Fixed<kMagenta | kBright | kBlink>();
}
const std::string& Yellow() {
  return Fixed<kBrown | kBright>();
}
const std::string& BlinkingYellow() {
  return Fixed<kBrown | kBright | kBlink>();
}
const std::string& BrightWhite() {
  return Fixed<kWhite | kBright>();
}
const std::string& BlinkingBrightWhite() {
  return Fixed<kWhite | kBright | kBlink>();
}
// Foreground 10 on background 1 gives ESC "[0;1;32;44m".
const std::string& LightGreenOnBlue() {
  return Fixed<kGreen | kBright, kBlue>();
}
const std::string& BlinkingLightGreenOnBlue() {
  return Fixed<kGreen | kBright | kBlink, kBlue>();
}
const std::string& LightCyanOnBlue() {
  return Fixed<kCyan | kBright, kBlue>();
}
const std::string& YellowOnBlue() {
  return Fixed<kBrown | kBright, kBlue>();
}
const std::string& BrightWhiteOnBlue() {
  return Fixed<kWhite | kBright, kBlue>();
}

const std::string& ResetColor() {
  static const std::string sequence = "\x1b[0m";
  return sequence;
}

}  // namespace term

#include "term/palette.h"

namespace term {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, white) to the
// ANSI colour digit.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

std::string ColorSequence(uint8_t foreground, uint8_t background) {
  std::string sequence = "\x1b[0;";
  if (foreground & 8) sequence += "1;";
  if (foreground & 16) sequence += "5;";
  sequence += '3';
  sequence += kAnsiDigit[foreground % 8];
  sequence += ";4";
  sequence += kAnsiDigit[background % 8];
  sequence += 'm';
  return sequence;
}

const std::string& Green() {
  static const std::string sequence = ColorSequence(2, 0);
  return sequence;
}

const std::string& Cyan() {
  static const std::string sequence = ColorSequence(3, 0);
  return sequence;
}

const std::string& BlinkingRed() {
  static const std::string sequence = ColorSequence(20, 0);
  return sequence;
}

const std::string& Magenta() {
  static const std::string sequence = ColorSequence(5, 0);
  return sequence;
}

const std::string& Brown() {
  static const std::string sequence = ColorSequence(6, 0);
  return sequence;
}

const std::string& LightBlue() {
  static const std::string sequence = ColorSequence(9, 0);
  return sequence;
}

const std::string& LightGreen() {
  static const std::string sequence = ColorSequence(10, 0);
  return sequence;
}

const std::string& BlinkingLightGreen() {
  static const std::string sequence = ColorSequence(26, 0);
  return sequence;
}

const std::string& LightCyan() {
  static const std::string sequence = ColorSequence(11, 0);
  return sequence;
}

const std::string& LightRed() {
  static const std::string sequence = ColorSequence(12, 0);
  return sequence;
}

const std::string& BlinkingLightRed() {
  static const std::string sequence = ColorSequence(28, 0);
  return sequence;
}

const std::string& LightMagenta() {
  static const std::string sequence = ColorSequence(13, 0);
  return sequence;
}

const std::string& BlinkingLightMagenta() {
  static const std::string sequence = ColorSequence(29, 0);
  return sequence;
}

const std::string& Yellow() {
  static const std::string sequence = ColorSequence(14, 0);
  return sequence;
}

const std::string& BlinkingYellow() {
  static const std::string sequence = ColorSequence(30, 0);
  return sequence;
}

const std::string& BrightWhite() {
  static const std::string sequence = ColorSequence(15, 0);
  return sequence;
}

const std::string& BlinkingBrightWhite() {
  static const std::string sequence = ColorSequence(31, 0);
  return sequence;
}

const std::string& LightGreenOnBlue() {
  static const std::string sequence = ColorSequence(10, 1);
  return sequence;
}

const std::string& BlinkingLightGreenOnBlue() {
  static const std::string sequence = ColorSequence(26, 1);
  return sequence;
}

const std::string& LightCyanOnBlue() {
  static const std::string sequence = ColorSequence(11, 1);
  return sequence;
}

const std::string& YellowOnBlue() {
  static const std::string sequence = ColorSequence(14, 1);
  return sequence;
}

const std::string& BrightWhiteOnBlue() {
  static const std::string sequence = ColorSequence(15, 1);
  return sequence;
}

const std::string& ResetColor() {
  static const std::string sequence = "\x1b[0m";
  return sequence;
}

}  // namespace term

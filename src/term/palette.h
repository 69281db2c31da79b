#pragma once

#include <cstdint>
#include <string>

namespace term {

// The ANSI colour sequence for a PC text colour: foreground index 0-31 (8 bright,
// 16 blink), background index 0-7. Every sequence starts with a reset, so no
// attribute carries over from the colour before it.
std::string ColorSequence(uint8_t foreground, uint8_t background);

// The door's fixed colours. Every caller-facing text in colour is built from these.
const std::string& Green();
const std::string& Cyan();
const std::string& BlinkingRed();
const std::string& Magenta();
const std::string& Brown();
const std::string& LightBlue();
const std::string& LightGreen();
const std::string& BlinkingLightGreen();
const std::string& LightCyan();
const std::string& LightRed();
const std::string& BlinkingLightRed();
const std::string& LightMagenta();
const std::string& BlinkingLightMagenta();
const std::string& Yellow();
const std::string& BlinkingYellow();
const std::string& BrightWhite();
const std::string& BlinkingBrightWhite();
const std::string& LightGreenOnBlue();
const std::string& BlinkingLightGreenOnBlue();
const std::string& LightCyanOnBlue();
const std::string& YellowOnBlue();
const std::string& BrightWhiteOnBlue();

// ESC "[0m": back to the terminal's default colours.
const std::string& ResetColor();

}  // namespace term

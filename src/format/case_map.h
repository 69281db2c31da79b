#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace format {

// Upper-case forms of the characters 0x80 to 0xFF.
using HighCaseMap = std::array<uint8_t, 128>;

// The code page 437 map that holds until DOS gives its own.
const HighCaseMap& BuiltInCaseMap();

// Chosen once at program start, before anything else of the door runs: on
// DOS 3.0 and later the country information's map, when DOS gives one.
void ChooseCaseMap(uint8_t dosMajor);
void UseCaseMap(const HighCaseMap& map);
void UseBuiltInCaseMap();

// 'a'-'z' to 'A'-'Z', other characters below 0x80 unchanged, the rest through the map.
char UpperChar(char c);
std::string UpperText(std::string_view text);

}  // namespace format

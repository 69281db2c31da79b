#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/country.h"

namespace format {

// Upper-case forms of the characters 0x80 to 0xFF.
using HighCaseMap = std::array<uint8_t, 128>;

// The code page 437 map that holds until DOS gives its own: the one table
// of the machine's country information.
const HighCaseMap& BuiltInCaseMap();
// The half of a DOS case map the door keeps.
HighCaseMap HighHalf(const pc::dos::CaseMap& map);

// Chosen once at program start, before anything else of the door runs (the
// run asks DOS for its country information's map).
void UseCaseMap(const HighCaseMap& map);
void UseBuiltInCaseMap();

// 'a'-'z' to 'A'-'Z', other characters below 0x80 unchanged, the rest through the map.
char UpperChar(char c);
std::string UpperText(std::string_view text);

}  // namespace format

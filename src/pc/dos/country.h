#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pc::dos {

// The upper-case form of every character, as the country information's
// case-map routine gives it.
struct CaseMap {
  std::array<uint8_t, 256> upper{};
  uint8_t Upper(uint8_t c) const { return upper[c]; }
};

// The code-page-437 case map DOS gives with its country information:
// a-z to A-Z; accented small letters to their capital, or to the plain capital
// letter where the code page has no accented one.
CaseMap CodePage437CaseMap();

// What the country-information call yields: the code-page-437 map from DOS
// 3.0 on; nothing before, where the caller keeps its own built-in map.
std::optional<CaseMap> CountryCaseMap(uint8_t dosMajor);

}  // namespace pc::dos

#include "pc/dos/country.h"

#include <utility>

namespace pc::dos {

CaseMap CodePage437CaseMap() {
  CaseMap map;
  for (int c = 0; c < 256; ++c) map.upper[c] = static_cast<uint8_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) map.upper[c] = static_cast<uint8_t>(c - 'a' + 'A');
  // The US code-page-437 table: accented small letters with a capital of their
  // own get it; the others lose their accent.
  constexpr std::pair<uint8_t, uint8_t> kAccented[] = {
      {0x81, 0x9A}, {0x82, 0x45}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41},
      {0x86, 0x8F}, {0x87, 0x80}, {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45},
      {0x8B, 0x49}, {0x8C, 0x49}, {0x8D, 0x49}, {0x91, 0x92}, {0x93, 0x4F},
      {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55}, {0x98, 0x59},
      {0xA0, 0x41}, {0xA1, 0x49}, {0xA2, 0x4F}, {0xA3, 0x55}, {0xA4, 0xA5},
  };
  for (auto [small, capital] : kAccented) map.upper[small] = capital;
  return map;
}

std::optional<CaseMap> CountryCaseMap(uint8_t dosMajor) {
  if (dosMajor < 3) return std::nullopt;
  return CodePage437CaseMap();
}

}  // namespace pc::dos

#include "format/case_map.h"

#include <optional>

#include "pc/dos/country.h"

namespace format {
namespace {

HighCaseMap MakeBuiltInMap() {
  HighCaseMap map{};
  for (int i = 0; i < 128; ++i) map[i] = static_cast<uint8_t>(0x80 + i);
  // Accented small letters of code page 437 to their capitals (or to the
  // plain capital where the code page has no accented one).
  static constexpr uint8_t kPairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x45}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41},
      {0x86, 0x8F}, {0x87, 0x80}, {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45},
      {0x8B, 0x49}, {0x8C, 0x49}, {0x8D, 0x49}, {0x91, 0x92}, {0x93, 0x4F},
      {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55}, {0x98, 0x59},
      {0xA0, 0x41}, {0xA1, 0x49}, {0xA2, 0x4F}, {0xA3, 0x55}, {0xA4, 0xA5},
  };
  for (const auto& pair : kPairs) map[pair[0] - 0x80] = pair[1];
  return map;
}

HighCaseMap& ActiveMap() {
  static HighCaseMap map = BuiltInCaseMap();
  return map;
}

}  // namespace

const HighCaseMap& BuiltInCaseMap() {
  static const HighCaseMap map = MakeBuiltInMap();
  return map;
}

void ChooseCaseMap(uint8_t dosMajor) {
  if (dosMajor < 3) return;
  std::optional<pc::dos::CaseMap> country = pc::dos::CountryCaseMap(dosMajor);
  if (!country) return;
  HighCaseMap map{};
  for (int i = 0; i < 128; ++i) map[i] = country->Upper(static_cast<uint8_t>(0x80 + i));
  UseCaseMap(map);
}

void UseCaseMap(const HighCaseMap& map) {
  ActiveMap() = map;
}

void UseBuiltInCaseMap() {
  ActiveMap() = BuiltInCaseMap();
}

char UpperChar(char c) {
  auto code = static_cast<unsigned char>(c);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (code < 0x80) return c;
  return static_cast<char>(ActiveMap()[code - 0x80]);
}

std::string UpperText(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

}  // namespace format

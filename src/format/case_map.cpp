/*
 * Turns text to upper case, with ASCII letters handled by arithmetic and the upper 128 characters
 * by one table shared by the whole program. That table starts as the built-in map at its first
 * use, and UseCaseMap overwrites it for all later UpperChar and UpperText calls.
 */
#include "format/case_map.h"

namespace format {
namespace {

HighCaseMap& ActiveMap() {
  static HighCaseMap map = BuiltInCaseMap();
  return map;
}

}  // namespace

const HighCaseMap& BuiltInCaseMap() {
  static const HighCaseMap map = HighHalf(pc::dos::CodePage437CaseMap());
  return map;
}

HighCaseMap HighHalf(const pc::dos::CaseMap& map) {
  HighCaseMap high{};
  for (int i = 0; i < 128; ++i) high[i] = map.Upper(static_cast<uint8_t>(0x80 + i));
  return high;
}

void UseCaseMap(const HighCaseMap& map) {
  ActiveMap() = map;
}

void UseBuiltInCaseMap() {
  ActiveMap() = BuiltInCaseMap();
}

char UpperChar(char c) {
  // char may be signed, so the table index is taken from the unsigned code: 0x84 reads entry 4.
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

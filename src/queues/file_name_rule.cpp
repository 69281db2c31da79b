/*
 * Checks a name's shape around its first dot, then its characters, using nothing but the text
 * passed in.
 */
#include "queues/file_name_rule.h"

namespace queues {
namespace {

constexpr size_t kLastDotPosition = 9;  // counted from 1
constexpr size_t kMaxExtension = 3;

bool IsNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-.@^_{}~`").find(c) != std::string_view::npos;
}

}  // namespace

bool IsValidFileName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    size_t position = dot + 1;
    // ABCDEFGH.TXT just passes: its dot is at position 9, with 12 - 9 = 3 characters after it.
    if (position > kLastDotPosition || name.size() - position > kMaxExtension) return false;
  }
  for (char c : name) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

}  // namespace queues

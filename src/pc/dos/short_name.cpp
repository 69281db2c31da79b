#include "pc/dos/short_name.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace pc::dos {
namespace {

constexpr size_t kStemLength = 8;
constexpr size_t kExtensionLength = 3;

bool IsNameCharacter(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsValidPart(std::string_view part, size_t maxLength, bool ignoreCase) {
  if (part.empty() || part.size() > maxLength) return false;
  return std::all_of(part.begin(), part.end(), [ignoreCase](char c) {
    return IsNameCharacter(static_cast<unsigned char>(ignoreCase ? UpperChar(c) : c));
  });
}

// Keeps what an 8.3 name may hold: capitals for letters, "_" for any other
// character (one for each UTF-8 sequence), blanks and dots dropped.
std::string CleanPart(std::string_view part) {
  std::string clean;
  bool inMultiByte = false;
  for (char raw : part) {
    unsigned char c = static_cast<unsigned char>(UpperChar(raw));
    bool continuation = c >= 0x80 && c < 0xC0;
    if (continuation && inMultiByte) continue;
    inMultiByte = c >= 0x80;
    if (c == ' ' || c == '.') continue;
    clean += IsNameCharacter(c) ? static_cast<char>(c) : '_';
  }
  return clean;
}

std::string AliasFor(std::string_view hostName, const std::set<std::string>& taken) {
  std::string_view rest = hostName;
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  size_t dot = rest.rfind('.');
  std::string stem = CleanPart(rest.substr(0, dot));
  std::string extension;
  if (dot != std::string_view::npos) {
    extension = CleanPart(rest.substr(dot + 1)).substr(0, kExtensionLength);
  }
  // Built with push_back, insert and +=, not = "_" and a + b: GCC 12 at -O3
  // takes those for overlapping copies (-Wrestrict, a false positive) and
  // fails the build.
  if (stem.empty()) stem.push_back('_');
  for (unsigned number = 1;; ++number) {
    std::string tail = std::to_string(number);
    tail.insert(tail.begin(), '~');
    std::string alias = stem.substr(0, kStemLength - tail.size());
    alias += tail;
    if (!extension.empty()) {
      alias += '.';
      alias += extension;
    }
    if (!taken.count(alias)) return alias;
  }
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperChar(c);
  return upper;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperChar(x) == UpperChar(y);
         });
}

bool IsValidShortName(std::string_view name, bool ignoreCase) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsValidPart(name, kStemLength, ignoreCase);
  return IsValidPart(name.substr(0, dot), kStemLength, ignoreCase) &&
         IsValidPart(name.substr(dot + 1), kExtensionLength, ignoreCase);
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& hostNames) {
  // Decide in host-name order so that the answer does not depend on the order
  // the host lists the directory in.
  std::vector<size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });

  std::vector<std::string> shortNames(hostNames.size());
  std::set<std::string> taken;
  // A name that already is a valid 8.3 name keeps it; then names that are one
  // apart from case; then every other name gets an alias.
  for (size_t i : order) {
    if (IsValidShortName(hostNames[i])) {
      shortNames[i] = hostNames[i];
      taken.insert(hostNames[i]);
    }
  }
  for (size_t i : order) {
    if (!shortNames[i].empty() || !IsValidShortName(hostNames[i], true)) continue;
    std::string upper = UpperAscii(hostNames[i]);
    if (taken.insert(upper).second) shortNames[i] = upper;
  }
  for (size_t i : order) {
    if (!shortNames[i].empty()) continue;
    shortNames[i] = AliasFor(hostNames[i], taken);
    taken.insert(shortNames[i]);
  }
  return shortNames;
}

}  // namespace pc::dos

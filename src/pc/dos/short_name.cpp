#include "pc/dos/short_name.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_set>

namespace pc::dos {
namespace {

constexpr size_t kStemLength = 8;
constexpr size_t kExtensionLength = 3;
constexpr size_t kAliasPrefixLength = 3;
constexpr size_t kAliasDigits = 4;
// Letters and digits but "I" and "O", which a caller copying an alias from a
// listing would take for "1" and "0".
constexpr char kAliasDigitSet[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr uint64_t kAliasDigitBase = sizeof kAliasDigitSet - 1;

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

// The stem and extension an alias is built from: leading dots skipped, the
// last dot starting the extension.
struct AliasParts {
  std::string stem;
  std::string extension;
};

AliasParts PartsOf(std::string_view hostName) {
  std::string_view rest = hostName;
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  size_t dot = rest.rfind('.');
  AliasParts parts{CleanPart(rest.substr(0, dot)), {}};
  if (dot != std::string_view::npos) {
    parts.extension = CleanPart(rest.substr(dot + 1)).substr(0, kExtensionLength);
  }
  // Built with push_back, not = "_": GCC 12 at -O3 takes that for an
  // overlapping copy (-Wrestrict, a false positive) and fails the build.
  if (parts.stem.empty()) parts.stem.push_back('_');
  return parts;
}

// FNV-1a over the host name's own bytes, the attempt first, then a final
// mix so that names differing in their last byte differ in every digit.
// Stored listings hold what this gives: it must never change.
uint64_t AliasHash(std::string_view hostName, unsigned attempt) {
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](unsigned char c) {
    hash ^= c;
    hash *= 1099511628211ull;
  };
  for (unsigned rest = attempt; rest != 0; rest >>= 8) add(static_cast<unsigned char>(rest & 0xFF));
  for (char c : hostName) add(static_cast<unsigned char>(c));
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return hash;
}

std::vector<size_t> HostNameOrder(const std::vector<std::string>& hostNames) {
  std::vector<size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
  return order;
}

// What both ways of naming share: a name that already is a valid 8.3 name
// keeps it; then, in host order, names that are one apart from case take
// their capitals while no other name holds them. `taken` gets every name given.
std::vector<std::string> KeptNames(const std::vector<std::string>& hostNames,
                                   const std::vector<size_t>& order,
                                   std::unordered_set<std::string>& taken) {
  std::vector<std::string> shortNames(hostNames.size());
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
  return shortNames;
}

std::string EarlierAlias(std::string_view hostName, const std::unordered_set<std::string>& taken) {
  AliasParts parts = PartsOf(hostName);
  for (unsigned number = 1;; ++number) {
    std::string tail = std::to_string(number);
    tail.insert(tail.begin(), '~');
    std::string alias = parts.stem.substr(0, kStemLength - tail.size());
    alias += tail;
    if (!parts.extension.empty()) {
      alias += '.';
      alias += parts.extension;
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

std::string AliasOf(std::string_view hostName, unsigned attempt) {
  AliasParts parts = PartsOf(hostName);
  std::string alias = parts.stem.substr(0, kAliasPrefixLength);
  alias.push_back('~');
  uint64_t hash = AliasHash(hostName, attempt);
  for (size_t i = 0; i < kAliasDigits; ++i) {
    alias.push_back(kAliasDigitSet[hash % kAliasDigitBase]);
    hash /= kAliasDigitBase;
  }
  if (!parts.extension.empty()) {
    alias.push_back('.');
    alias += parts.extension;
  }
  return alias;
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& hostNames) {
  // Decided in host-name order, so that the answer does not depend on the
  // order the host lists the directory in.
  std::vector<size_t> order = HostNameOrder(hostNames);
  std::unordered_set<std::string> taken;
  std::vector<std::string> shortNames = KeptNames(hostNames, order, taken);
  for (size_t i : order) {
    if (!shortNames[i].empty()) continue;
    for (unsigned attempt = 0; shortNames[i].empty(); ++attempt) {
      std::string alias = AliasOf(hostNames[i], attempt);
      if (taken.insert(alias).second) shortNames[i] = std::move(alias);
    }
  }
  return shortNames;
}

std::vector<std::string> EarlierShortNames(const std::vector<std::string>& hostNames) {
  std::vector<size_t> order = HostNameOrder(hostNames);
  std::unordered_set<std::string> taken;
  std::vector<std::string> shortNames = KeptNames(hostNames, order, taken);
  for (size_t i : order) {
    if (!shortNames[i].empty()) continue;
    shortNames[i] = EarlierAlias(hostNames[i], taken);
    taken.insert(shortNames[i]);
  }
  return shortNames;
}

bool HasEarlierAliasForm(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  size_t tilde = stem.rfind('~');
  if (tilde == std::string_view::npos || tilde + 1 == stem.size()) return false;
  return std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(tilde) + 1, stem.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace pc::dos

#include "pc/dos/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace pc::dos {
namespace {

TEST(Wildcards, MatchNameAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "README.TXT", false},  // "*" is the name part only
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"*.ZIP", "FILE.ZIP", true},
      {"*.zip", "FILE.ZIP", true},  // without regard to case
      {"*.ZIP", "FILE.ZI", false},
      {"*.Z*", "FILE.ZOO", true},
      {"F*.ZIP", "FILE.ZIP", true},
      {"F*E.ZIP", "FOO.ZIP", true},  // "*" ends its part
      {"G*.ZIP", "FILE.ZIP", false},
      {"FILE?.ZIP", "FILE.ZIP", true},  // "?" or nothing at the end
      {"FILE?.ZIP", "FILE1.ZIP", true},
      {"FILE?.ZIP", "FILE12.ZIP", false},
      {"F?LE.ZIP", "FILE.ZIP", true},
      {"F?LE.ZIP", "FLE.ZIP", false},  // but not in the middle
      {"????????.???", "ABCDEFGH.XYZ", true},
      {"???.?", "AB", true},
      {"FILE.ZIP", "FILE.ZIP", true},
      {"FILE.ZIP", "FILE.ARJ", false},
      {"LONGFILENAME.TXT", "LONGFILE.TXT", true},  // parts cut to 8 and 3 as DOS does
      {"A.B.C", "A.B", true},
      {"", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

// The matching by its definition: both the pattern and the name put in the
// blank-padded form of a directory entry ("*" filling the rest of its part
// with "?"), then compared position by position.
std::string EntryFormOf(std::string_view name) {
  auto part = [](std::string_view text, size_t width) {
    std::string out;
    for (char c : text) {
      if (out.size() == width) break;
      if (c == '*') return out + std::string(width - out.size(), '?');
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out + std::string(width - out.size(), ' ');
  };
  size_t dot = name.find('.');
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  return part(name.substr(0, dot), 8) + part(extension.substr(0, extension.find('.')), 3);
}

bool MatchesByDefinition(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  std::string wanted = EntryFormOf(pattern);
  std::string entry = EntryFormOf(name);
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] != '?' && wanted[i] != entry[i]) return false;
  }
  return true;
}

TEST(Wildcards, RandomPatternsAndNamesMatchAsTheDefinitionSays) {
  const std::string characters = "aAbB.*?~1 ";
  std::mt19937 random(7);
  auto text = [&] {
    std::string out(random() % 14, ' ');
    for (char& c : out) c = characters[random() % characters.size()];
    return out;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string pattern = text();
    std::string name = text();
    ASSERT_EQ(WildcardPattern(pattern).Matches(name), MatchesByDefinition(pattern, name))
        << "'" << pattern << "' vs '" << name << "'";
  }
}

}  // namespace
}  // namespace pc::dos

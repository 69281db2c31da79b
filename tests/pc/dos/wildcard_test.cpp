#include "pc/dos/wildcard.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pc::dos

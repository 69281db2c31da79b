#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc::dos {

// DOS directory-search matching of an 8.3 name against a pattern, without
// regard to case: the name part (up to 8 characters) and the extension (up to
// 3) are matched separately; "?" matches any one character, or nothing at the
// end of a part; "*" matches the rest of the part it stands in.
bool MatchesWildcard(std::string_view pattern, std::string_view shortName);

// The same with the pattern worked out once, for a search that tries it on
// every name of a directory.
class WildcardPattern {
 public:
  explicit WildcardPattern(std::string_view pattern);
  bool Matches(std::string_view shortName) const;
  // The character every matching 8.3 name begins with (in capitals), when
  // the pattern begins with one rather than a wildcard.
  std::optional<char> Initial() const;

 private:
  std::string form_;  // empty: matches nothing
};

// The one 8.3 name a pattern without wildcards matches: its parts cut to
// eight and three characters, upper-cased ("FILE." matches FILE).
std::string PlainPatternName(std::string_view pattern);

}  // namespace pc::dos

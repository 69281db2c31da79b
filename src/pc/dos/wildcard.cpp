#include "pc/dos/wildcard.h"

#include <string>

#include "pc/dos/ascii_case.h"
#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

constexpr size_t kStemLength = 8;
constexpr size_t kExtensionLength = 3;

// One part blank-padded to its width, as a directory entry holds it; "*"
// fills the rest of the part with "?".
void AppendPart(std::string& out, std::string_view part, size_t width) {
  size_t start = out.size();
  for (char c : part) {
    if (out.size() - start == width) break;
    if (c == '*') {
      out.append(width - (out.size() - start), '?');
      break;
    }
    out += c;
  }
  out.append(width - (out.size() - start), ' ');
}

struct NameParts {
  std::string_view stem;
  std::string_view extension;  // up to a second dot, if any
};

NameParts SplitName(std::string_view name) {
  size_t dot = name.find('.');
  NameParts parts{name.substr(0, dot), {}};
  if (dot != std::string_view::npos) {
    parts.extension = name.substr(dot + 1);
    parts.extension = parts.extension.substr(0, parts.extension.find('.'));
  }
  return parts;
}

std::string EntryForm(std::string_view name) {
  auto [stem, extension] = SplitName(name);
  std::string form;
  AppendPart(form, stem, kStemLength);
  AppendPart(form, extension, kExtensionLength);
  return form;
}

// One part of a pattern's entry form against the same part of a name, as
// if the name were put in its entry form too (AppendPart), without making
// it: a search tries every name of a directory, and most differ from the
// pattern in their first character.
bool PartMatches(std::string_view form, std::string_view part) {
  const size_t width = form.size();
  auto fits = [&](size_t i, char c) { return form[i] == '?' || form[i] == c; };
  size_t i = 0;
  for (; i < width && i < part.size(); ++i) {
    if (part[i] == '*') break;
    if (!fits(i, AsciiUpper(part[i]))) return false;
  }
  // The rest of the part: "?" after a "*" in the name, else blanks.
  const char rest = i < part.size() && i < width ? '?' : ' ';
  for (; i < width; ++i) {
    if (!fits(i, rest)) return false;
  }
  return true;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view shortName) {
  return WildcardPattern(pattern).Matches(shortName);
}

WildcardPattern::WildcardPattern(std::string_view pattern) {
  if (!pattern.empty()) form_ = EntryForm(UpperAscii(pattern));
}

bool WildcardPattern::Matches(std::string_view shortName) const {
  if (form_.empty()) return false;
  // Most names of a directory already differ in the first place of their
  // entry form (blank for an empty stem, "?" after a "*").
  if (form_[0] != '?') {
    char first = shortName.empty() || shortName[0] == '.' ? ' '
                 : shortName[0] == '*'                    ? '?'
                                                          : AsciiUpper(shortName[0]);
    if (first != form_[0]) return false;
  }
  auto [stem, extension] = SplitName(shortName);
  std::string_view form(form_);
  return PartMatches(form.substr(0, kStemLength), stem) &&
         PartMatches(form.substr(kStemLength), extension);
}

std::optional<char> WildcardPattern::Initial() const {
  if (form_.empty() || form_[0] == '?') return std::nullopt;
  return form_[0];
}

std::string PlainPatternName(std::string_view pattern) {
  std::string form = EntryForm(UpperAscii(pattern));
  auto trimmed = [](std::string_view part) {
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    return part;
  };
  std::string_view formView(form);
  std::string_view extension = trimmed(formView.substr(kStemLength));
  std::string name(trimmed(formView.substr(0, kStemLength)));
  if (!extension.empty()) {
    name += '.';
    name += extension;
  }
  return name;
}

}  // namespace pc::dos

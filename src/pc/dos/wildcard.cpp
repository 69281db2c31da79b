#include "pc/dos/wildcard.h"

#include <string>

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

std::string EntryForm(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view stem = name.substr(0, dot);
  std::string_view extension;
  if (dot != std::string_view::npos) {
    extension = name.substr(dot + 1);
    extension = extension.substr(0, extension.find('.'));
  }
  std::string form;
  AppendPart(form, stem, kStemLength);
  AppendPart(form, extension, kExtensionLength);
  return form;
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
  std::string entry = EntryForm(UpperAscii(shortName));
  for (size_t i = 0; i < form_.size(); ++i) {
    if (form_[i] != '?' && form_[i] != entry[i]) return false;
  }
  return true;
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

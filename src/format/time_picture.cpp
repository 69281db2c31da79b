#include "format/time_picture.h"

#include <algorithm>

#include "format/picture_field.h"
#include "format/time_of_day.h"

namespace format {
namespace {

constexpr char kTimeSeparator = ':';
constexpr char kMorningLetter = 'a';
constexpr char kAfternoonLetter = 'p';

}  // namespace

std::string FormatTime12(std::string_view picture, int32_t time) {
  std::string text(picture);
  // The morning/afternoon letter is always worked out, so the clock is always
  // 12-hour even when the picture has no place to show it.
  if (text.find('t') == std::string::npos) text += 't';
  ClockTime clock = SplitSeconds(time);
  text[text.find('t')] = clock.hours < 12 ? kMorningLetter : kAfternoonLetter;
  size_t suffixPosition = text.find('e');
  int hours = clock.hours % 12 == 0 ? 12 : clock.hours % 12;
  if (time < 0 || time >= kSecondsPerDay) {
    for (char letter : {'h', 'm', 's'}) BlankField(text, letter);
  } else {
    FillNumberField(text, 'h', hours);
    FillNumberField(text, 'm', clock.minutes);
    FillNumberField(text, 's', clock.seconds);
  }
  std::replace(text.begin(), text.end(), ':', kTimeSeparator);
  if (suffixPosition != std::string::npos) text[suffixPosition] = 'm';
  text.resize(picture.size());
  return text;
}

}  // namespace format

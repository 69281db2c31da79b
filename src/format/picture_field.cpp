/*
 * Finds a run of one letter in a picture and overwrites it in place with a number, a name or
 * blanks, so the picture keeps its length. Filling replaces the very letters a field is found by.
 */
#include "format/picture_field.h"

#include <string>

#include "format/case_map.h"

namespace format {
namespace {

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

char UpperOf(char lowerLetter) {
  return static_cast<char>(lowerLetter - 'a' + 'A');
}

}  // namespace

// "hH" is one field of two places, but in "Hh" the field is the 'h' alone.
PictureField FindPictureField(std::string_view picture, char lowerLetter) {
  size_t start = picture.find(lowerLetter);
  if (start == std::string_view::npos) start = picture.find(UpperOf(lowerLetter));
  if (start == std::string_view::npos) return {};
  size_t end = start;
  while (end < picture.size() &&
         (picture[end] == lowerLetter || picture[end] == UpperOf(lowerLetter))) {
    ++end;
  }
  return {start, end - start};
}

void FillNumberField(std::string& picture, char lowerLetter, int value) {
  PictureField field = FindPictureField(picture, lowerLetter);
  if (!field.found()) return;
  std::string digits = std::to_string(value < 0 ? 0 : value);
  for (size_t i = 0; i < field.length; ++i) {
    size_t position = field.start + field.length - 1 - i;
    if (i < digits.size()) {
      picture[position] = digits[digits.size() - 1 - i];
    } else {
      // The picture letter is read before it is overwritten: 9 gives " 9" in "HH" and "09" in
      // "hh", while 123 keeps only "23".
      picture[position] = IsUpper(picture[position]) ? ' ' : '0';
    }
  }
}

// A name brings in letters that a later search could take for a field, so the other fields should
// be filled first.
void FillNameField(std::string& picture, char lowerLetter, std::string_view name) {
  PictureField field = FindPictureField(picture, lowerLetter);
  for (size_t i = 0; i < field.length; ++i) {
    char& place = picture[field.start + i];
    char c = i < name.size() ? name[i] : ' ';
    place = IsUpper(place) ? UpperChar(c) : c;
  }
}

void BlankField(std::string& picture, char lowerLetter) {
  PictureField field = FindPictureField(picture, lowerLetter);
  // A missing field has start and length 0, so nothing is replaced.
  picture.replace(field.start, field.length, field.length, ' ');
}

}  // namespace format

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace format {

// One field of a date or time picture: the first occurrence of a letter
// (lower case looked for first) and the run of that letter, in either case,
// that follows it.
struct PictureField {
  size_t start = 0;
  size_t length = 0;
  bool found() const { return length > 0; }
};

PictureField FindPictureField(std::string_view picture, char lowerLetter);

// The value's last digits from the field's right end; places left of the
// value are '0' under a lower-case letter and a blank under an upper-case one.
void FillNumberField(std::string& picture, char lowerLetter, int value);
// The name cut or blank-padded to the field; upper-cased under upper-case letters.
void FillNameField(std::string& picture, char lowerLetter, std::string_view name);
void BlankField(std::string& picture, char lowerLetter);

}  // namespace format

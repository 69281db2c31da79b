/*
 * Lays a whole number into the first run of picture characters and keeps the text around it.
 * NumberField overwrites its own copy of that run in steps, and each step reads what the earlier
 * ones left, so their order in Fill matters. A value with too few digit places goes to Overflow
 * before any digit is written.
 */
#include "format/number_picture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "format/text.h"

namespace format {
namespace {

constexpr std::string_view kPictureChars = "#@*$-+,.";
constexpr char kCurrencySymbol = '$';

bool IsPictureChar(char c) {
  return kPictureChars.find(c) != std::string_view::npos;
}
bool IsDigitPlace(char c) {
  return c == '#' || c == '@' || c == '*' || c == '$';
}
bool IsSignPlace(char c) {
  return c == '+' || c == '-';
}

// The first '*' or '@' decides the fill for the unused integer places; without one they turn
// blank.
char FillOf(std::string_view integerPart) {
  for (char c : integerPart) {
    if (c == '*') return '*';
    if (c == '@') return '0';
  }
  return ' ';
}

// The picture characters of one number field, filled in.
class NumberField {
 public:
  // The value is widened before llabs because the magnitude of the lowest int32_t does not fit in
  // 32 signed bits.
  NumberField(std::string_view part, int32_t value)
      : text_(part),
        integerEnd_(std::min(part.find('.'), part.size())),
        fill_(FillOf(part.substr(0, integerEnd_))),
        negative_(value < 0),
        digits_(std::to_string(std::llabs(static_cast<long long>(value)))) {}

  std::string Fill() {
    // Collected first, since FillDigits overwrites the '$' that asks for the symbol.
    std::vector<char> floating = FloatingSymbols();
    // Each floating symbol uses up a digit place: -1234 needs five, so "#,###" overflows while
    // "##,###" gives "-1,234".
    if (digits_.size() + floating.size() > DigitPlaces()) return Overflow();
    size_t firstDigit = FillDigits();
    PlaceFloating(floating, firstDigit);
    FillFraction();
    FillSigns();
    return text_;
  }

 private:
  size_t DigitPlaces() const {
    size_t count = 0;
    for (size_t i = 0; i < integerEnd_; ++i) count += IsDigitPlace(text_[i]) ? 1 : 0;
    return count;
  }

  bool HasSignPlace() const { return text_.find_first_of("+-") != std::string::npos; }

  // Symbols that stand just left of the value's first digit, innermost first.
  std::vector<char> FloatingSymbols() const {
    std::vector<char> symbols;
    if (text_.substr(0, integerEnd_).find('$') != std::string::npos) {
      symbols.push_back(kCurrencySymbol);
    }
    if (negative_ && !HasSignPlace()) symbols.push_back('-');
    return symbols;
  }

  // Right to left; a comma stays only while digits of the value remain to
  // its left. Returns the place of the value's first digit.
  size_t FillDigits() {
    // For 1234 in "#,###,###" the right comma stays because the 1 is still to come; the left one
    // is reached with nothing remaining and takes the fill.
    size_t remaining = digits_.size();
    size_t firstDigit = integerEnd_;
    for (size_t i = integerEnd_; i-- > 0;) {
      char& place = text_[i];
      if (IsDigitPlace(place)) {
        if (remaining > 0) {
          place = digits_[--remaining];
          firstDigit = i;
        } else {
          place = fill_;
        }
      } else if (place == ',') {
        place = remaining > 0 ? ',' : fill_;
      }
    }
    return firstDigit;
  }

  void PlaceFloating(const std::vector<char>& symbols, size_t firstDigit) {
    if (fill_ != ' ') {
      // Under star or zero fill the symbols lead the field.
      size_t place = 0;
      for (size_t i = symbols.size(); i-- > 0;) {
        while (text_[place] != fill_) ++place;
        text_[place++] = symbols[i];
      }
      return;
    }
    // Steps left past sign places to the nearest blank. For -5 in "$###" the '$' lands beside the
    // digit and the '-' outside it, giving " -$5". The check in Fill guarantees enough blanks.
    size_t place = firstDigit;
    for (char symbol : symbols) {
      do {
        --place;
      } while (text_[place] != ' ');
      text_[place] = symbol;
    }
  }

  // A whole number has no fraction: every decimal place shows 0.
  void FillFraction() {
    for (size_t i = integerEnd_ + 1; i < text_.size(); ++i) {
      if (IsDigitPlace(text_[i])) text_[i] = '0';
    }
  }

  // Must run after PlaceFloating, which would take a '-' place already turned blank for a free
  // one: 12 in "$-##" gives "$ 12".
  void FillSigns() {
    for (char& place : text_) {
      if (place == '-') {
        place = negative_ ? '-' : ' ';
      } else if (place == '+') {
        place = negative_ ? '-' : '+';
      }
    }
  }

  std::string Overflow() {
    for (char& place : text_) {
      if (IsDigitPlace(place)) {
        place = '*';
      } else if (IsSignPlace(place)) {
        place = ' ';
      }
    }
    return text_;
  }

  std::string text_;
  size_t integerEnd_;
  char fill_;
  bool negative_;
  std::string digits_;
};

}  // namespace

// Without picture characters the field is empty and adds nothing, so the text comes back as it
// was. A '.' or ',' in a label before the field would itself be taken as the field.
std::string FormatNumber(std::string_view picture, int32_t value) {
  picture = picture.substr(0, kMaxText);
  size_t start = 0;
  while (start < picture.size() && !IsPictureChar(picture[start])) ++start;
  size_t end = start;
  while (end < picture.size() && IsPictureChar(picture[end])) ++end;
  NumberField field(picture.substr(start, end - start), value);
  return std::string(picture.substr(0, start)) + field.Fill() + std::string(picture.substr(end));
}

std::string NumberText(int32_t value) {
  return std::to_string(value);
}

}  // namespace format

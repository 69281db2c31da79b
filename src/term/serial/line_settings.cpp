/*
 * Turns a parity setting into a fixed English word.
 */
#include "term/serial/line_settings.h"

namespace serial {

std::string_view ParityName(Parity parity) {
  switch (parity) {
    case Parity::kNone:
      return "None";
    case Parity::kOdd:
      return "Odd";
    case Parity::kEven:
      return "Even";
    case Parity::kMark:
      return "Mark";
    case Parity::kSpace:
      return "Space";
  }
  // Reached only by a value outside the enumerators, which reads as "None".
  return "None";
}

}  // namespace serial

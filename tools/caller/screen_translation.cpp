#include "caller/screen_translation.h"

#include <cstdint>

#include "pc/host/console_glyphs.h"

namespace caller {
namespace {

constexpr char kFormFeed = '\f';
constexpr std::string_view kClearAndHome = "\x1b[H\x1b[2J";

}  // namespace

std::string TranslateForScreen(std::string_view doorBytes) {
  std::string shown;
  shown.reserve(doorBytes.size());
  for (char byte : doorBytes) {
    auto value = static_cast<uint8_t>(byte);
    if (byte == kFormFeed) {
      shown += kClearAndHome;
    } else if (value >= 0x80) {
      shown += pc::host::Utf8OfGlyph(value);
    } else {
      shown += byte;
    }
  }
  return shown;
}

}  // namespace caller

#include "pc/standard_output.h"

#include <cstdint>
#include <string>

#include "pc/host/console_glyphs.h"
#include "pc/host/standard_streams.h"

namespace pc {

void WriteDosTextToStandardOutput(std::string_view dosText) {
  // Line ends and the rest of ASCII stay what they are on a host stream; only
  // the bytes above it are code page 437's own characters.
  std::string utf8;
  for (char c : dosText) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += host::Utf8OfGlyph(byte);
    }
  }
  host::WriteStandardOutput(utf8);
}

}  // namespace pc

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::host {

// The Unicode character a code-page-437 byte shows on a PC screen, the
// control range 01h..1Fh and 7Fh included (0 is U+0000).
char32_t CodePointOfGlyph(uint8_t byte);

// The same as UTF-8 text, for drawing in the host terminal.
std::string_view Utf8OfGlyph(uint8_t byte);
// A DOS text as the host shows it: each byte as its glyph, NUL as "?".
std::string Utf8OfDosText(std::string_view text);

// The code-page-437 byte above 7Fh that shows this character, if any; how a
// typed non-ASCII character reaches the keyboard buffer.
std::optional<uint8_t> HighGlyphOfCodePoint(char32_t codePoint);

}  // namespace pc::host

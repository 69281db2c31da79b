#pragma once

#include <cstdint>
#include <string_view>

#include "pc/bios/text_screen.h"
#include "screen/ansi_interpreter.h"
#include "screen/screen_area.h"

namespace screen {

// A window of the local screen that text is written through. It keeps its own
// area, cursor and colour, so windows over one another never disturb each
// other; the screen's hardware cursor shows the window last written to.
// Rows and columns are 1-based; cursor positions are inside the window.
class TextWindow {
 public:
  explicit TextWindow(pc::bios::TextScreen& screen, const Area& area = kWholeScreen);

  // The area text stays in (clipped to the screen); the cursor to its top left.
  void SetArea(const Area& area);
  Area area() const;

  // Text at the cursor: CR, LF, Backspace and bell act, other bytes are
  // glyphs; wraps and scrolls inside the window.
  void Write(std::string_view text);
  void WriteChar(uint8_t character);
  // Blanks the window in its colour; the cursor to its top left.
  void Clear();
  // Moves the cursor inside the window (clamped to it).
  void GoTo(int row, int column);
  int cursorRow() const { return row_ - rect_.top + 1; }
  int cursorColumn() const { return column_ - rect_.left + 1; }

  uint8_t attribute() const { return attribute_; }
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  // Colour index 0..15 for the foreground; 16 and more also set blink.
  void SetForeground(uint8_t colour);
  // Colour index 0..7 for the background (the blink bit is kept).
  void SetBackground(uint8_t colour);
  // Carries out what an ANSI interpreter answered for one character.
  void Apply(const AnsiResult& result);

  // Puts the screen's cursor at this window's.
  void PlaceCursor();
  pc::bios::TextScreen& textScreen() { return screen_; }

 private:
  // One character's effect on the window, without moving the screen's cursor;
  // not a bell.
  void Act(uint8_t character);
  // The glyphs at the text's start that fit on the cursor's row, written at
  // once; returns how many. The text starts with a glyph.
  size_t WriteGlyphs(std::string_view text);
  void LineFeed();

  pc::bios::TextScreen& screen_;
  pc::bios::Rect rect_;  // 0-based, inclusive
  int row_ = 0;          // the cursor, in screen coordinates
  int column_ = 0;
  uint8_t attribute_ = 0x07;
};

}  // namespace screen

#pragma once

#include <cstdint>
#include <string_view>

#include "pc/bios/text_screen.h"
#include "screen/ansi_interpreter.h"

namespace screen {

// A rectangle of the screen in the door's 1-based columns and rows, inclusive.
struct Area {
  int left = 1;
  int top = 1;
  int right = 80;
  int bottom = 25;
};

// The door's output window: rows 1 to 24, row 25 left to the status line.
inline constexpr Area kOutputWindow{1, 1, 80, 24};
inline constexpr Area kWholeScreen{1, 1, 80, 25};

// The door's view of the local text screen. All state (window, cursor,
// colour) lives in the screen itself, so any number of these may exist.
// Rows and columns are 1-based; cursor positions are inside the window.
class LocalScreen {
 public:
  explicit LocalScreen(pc::bios::TextScreen& screen) : screen_(screen) {}

  // The window text output stays in; the cursor goes to its top left.
  void SetWindow(const Area& area);
  Area window() const;

  // Text at the cursor: CR, LF, Backspace and bell act, other bytes are
  // glyphs; wraps and scrolls inside the window.
  void Write(std::string_view text);
  void WriteChar(uint8_t character);
  // Clears the window in the current colour; the cursor to its top left.
  void Clear();
  // Clears the whole screen, status line included, in the current colour;
  // the cursor to the window's top left.
  void ClearAll();
  // Moves the cursor inside the window (clamped to it).
  void GoTo(int row, int column);
  int cursorRow() const;
  int cursorColumn() const;

  uint8_t attribute() const { return screen_.attribute(); }
  void SetAttribute(uint8_t attribute) { screen_.SetAttribute(attribute); }
  // Colour index 0..15 for the foreground; 16 and more also set blink.
  void SetForeground(uint8_t colour);
  // Colour index 0..7 for the background (the blink bit is kept).
  void SetBackground(uint8_t colour);

  // Carries out what the ANSI interpreter answered for one character.
  void Apply(const AnsiResult& result);

  // Writes text straight into the screen at a row and column with an
  // attribute; neither the cursor nor the colour changes. Text running past
  // column 80 continues on the next row; nothing is written past the screen.
  void WriteAt(int row, int column, std::string_view text, uint8_t attribute);

  pc::bios::TextScreen& textScreen() { return screen_; }

 private:
  pc::bios::TextScreen& screen_;
};

}  // namespace screen

#pragma once

#include <cstdint>
#include <string_view>

#include "pc/bios/text_screen.h"
#include "screen/ansi_interpreter.h"
#include "screen/screen_area.h"
#include "screen/text_window.h"

namespace screen {

// Writes text straight into the screen at a row and column with an
// attribute; no window's cursor or colour changes. Text running past column
// 80 continues on the next row; nothing is written past the screen.
void WriteAt(pc::bios::TextScreen& screen, int row, int column, std::string_view text,
             uint8_t attribute);

// The door's local screen: the text window the door's output goes through
// (the whole screen until the door sets its output window) and the direct
// writes at a row and column. The caller's terminal owns the door's one.
class LocalScreen {
 public:
  explicit LocalScreen(pc::bios::TextScreen& screen) : screen_(screen), window_(screen) {}
  LocalScreen(const LocalScreen&) = delete;
  LocalScreen& operator=(const LocalScreen&) = delete;

  // The window text output stays in; the cursor goes to its top left.
  void SetWindow(const Area& area) { window_.SetArea(area); }
  Area window() const { return window_.area(); }
  TextWindow& textWindow() { return window_; }

  void Write(std::string_view text) { window_.Write(text); }
  void WriteChar(uint8_t character) { window_.WriteChar(character); }
  // Clears the window in the current colour; the cursor to its top left.
  void Clear() { window_.Clear(); }
  // Clears the whole screen, status line included, in the current colour;
  // the cursor to the window's top left.
  void ClearAll();
  void GoTo(int row, int column) { window_.GoTo(row, column); }
  int cursorRow() const { return window_.cursorRow(); }
  int cursorColumn() const { return window_.cursorColumn(); }

  uint8_t attribute() const { return window_.attribute(); }
  void SetAttribute(uint8_t attribute) { window_.SetAttribute(attribute); }
  void SetForeground(uint8_t colour) { window_.SetForeground(colour); }
  void SetBackground(uint8_t colour) { window_.SetBackground(colour); }
  void Apply(const AnsiResult& result) { window_.Apply(result); }

  void WriteAt(int row, int column, std::string_view text, uint8_t attribute) {
    screen::WriteAt(screen_, row, column, text, attribute);
  }

  pc::bios::TextScreen& textScreen() { return screen_; }

 private:
  pc::bios::TextScreen& screen_;
  TextWindow window_;
};

}  // namespace screen

#pragma once

#include <array>
#include <string>

#include "pc/bios/text_screen.h"

namespace pc::host {

// Brings a host terminal (ANSI, UTF-8) from what it last showed to what the
// text screen holds: only changed cells are written, each glyph as its
// Unicode character and each attribute as SGR colours (bright foregrounds as
// 90..97, blink as 5, the eight backgrounds); the cursor ends where the
// screen's cursor is, hidden when the screen hides it.
class ConsoleRenderer {
 public:
  // The bytes to write; empty when the terminal already shows the screen.
  std::string Render(const bios::TextScreen& screen);
  // The next Render clears the terminal and draws every cell.
  void Invalidate() { valid_ = false; }
  // The host terminal's size (0 for unknown: taken as 80x25); the next Render
  // draws everything. A terminal smaller than the screen shows what fits of
  // it, and on the line below that a notice that the console needs 80x25;
  // nothing is written past its last column, so nothing wraps.
  void SetTerminalSize(int rows, int columns);
  // The terminal lines the picture takes, a notice included.
  int RowsUsed() const { return shownRows_ + (Fits() ? 0 : 1); }

  // The SGR sequence of a PC attribute byte.
  static std::string SgrOf(uint8_t attribute);

 private:
  void DrawCell(std::string& out, int row, int column, bios::Cell cell);
  bool Fits() const;
  std::string SizeNotice() const;
  bool InPicture(int row, int column) const;

  using Image = std::array<bios::Cell, bios::TextScreen::kColumns * bios::TextScreen::kRows>;
  Image shown_{};
  bool valid_ = false;
  int terminalRows_ = bios::TextScreen::kRows;
  int terminalColumns_ = bios::TextScreen::kColumns;
  int shownRows_ = bios::TextScreen::kRows;  // of the screen, from the top
  int shownColumns_ = bios::TextScreen::kColumns;
  int shownCursorRow_ = -1;
  int shownCursorColumn_ = -1;
  bool shownCursorVisible_ = false;
  // Where the terminal's own cursor is while drawing, and its colours; -1: unknown.
  int drawRow_ = -1;
  int drawColumn_ = -1;
  int drawAttribute_ = -1;
};

}  // namespace pc::host

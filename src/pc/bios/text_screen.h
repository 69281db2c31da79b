#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc::bios {

// A cell of text-mode video memory.
struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle of the screen, 0-based and inclusive.
struct Rect {
  int top = 0;
  int left = 0;
  int bottom = 24;
  int right = 79;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The cursor's scan lines (INT 10h, AH=01h); start above end hides it, as does bit 5.
struct CursorShape {
  uint8_t start = 6;
  uint8_t end = 7;
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

// The 80x25 colour text screen (video mode 3): video memory, the cursor, and
// the teletype output that the BIOS and the DOS console write with. Rows and
// columns are 0-based here, as the BIOS counts them.
class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr uint8_t kTextMode = 3;

  TextScreen();

  // Video memory.
  Cell At(int row, int column) const;
  // Writes one cell; positions outside the screen are ignored.
  void Put(int row, int column, Cell cell);
  // Writes the characters in one attribute from a position along its row;
  // what would pass the row's end, or lie outside the screen, is ignored.
  void PutRow(int row, int column, std::string_view characters, uint8_t attribute);
  // Fills a rectangle (clipped to the screen).
  void Fill(const Rect& area, Cell cell);
  // INT 10h AH=06h/07h inside the rectangle: lines move, the freed lines are
  // blanks in the given attribute; 0 lines (or more than the height) blanks it all.
  void ScrollUp(const Rect& area, int lines, uint8_t attribute);
  void ScrollDown(const Rect& area, int lines, uint8_t attribute);

  // The cursor, in screen coordinates; clamped to the screen.
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  void SetCursor(int row, int column);
  CursorShape cursorShape() const { return cursorShape_; }
  void SetCursorShape(CursorShape shape);
  bool CursorVisible() const;
  uint8_t videoMode() const { return videoMode_; }
  // Sets the mode (only text mode 3 exists here): clears the screen, resets
  // the cursor, the window and the attribute.
  void SetVideoMode(uint8_t mode);

  // Teletype output: the attribute new characters get and the window that
  // wrapping and scrolling stay inside (the whole screen by default).
  uint8_t attribute() const { return attribute_; }
  void SetAttribute(uint8_t attribute);
  const Rect& window() const { return window_; }
  // Sets the window (clipped and ordered) and puts the cursor at its top left.
  void SetWindow(const Rect& window);
  // CR, LF, Backspace and bell act; every other byte is written as its glyph
  // at the cursor, which wraps at the window's right edge; the window scrolls
  // up when the cursor passes its bottom.
  void WriteTeletype(std::string_view bytes);
  void WriteTeletype(uint8_t byte);

  // Puts back the cells, cursor, attribute and window a copy of the screen
  // held (what another program wrote over it goes); the revision moves on
  // and the bells rung stay counted, so the console draws it and rings no more.
  void Restore(const TextScreen& saved);

  // How often the bell has rung; the console sounds the host's bell for each.
  uint32_t bellsRung() const { return bellsRung_; }
  // Changes with every change of cells, cursor or cursor shape, so a
  // renderer can tell cheaply that nothing needs drawing.
  uint64_t revision() const { return revision_; }

 private:
  Cell& CellAt(int row, int column) { return cells_[rowStart_[row] + column]; }
  const Cell& CellAt(int row, int column) const { return cells_[rowStart_[row] + column]; }
  void ResetRows();
  void LineFeed();
  void Touch() { ++revision_; }

  std::array<Cell, kColumns * kRows> cells_;
  // Where each row's cells start in cells_. Scrolling whole rows renames
  // them here instead of moving their cells: the door scrolls once a line.
  std::array<uint16_t, kRows> rowStart_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  CursorShape cursorShape_;
  uint8_t videoMode_ = kTextMode;
  uint8_t attribute_ = 0x07;
  Rect window_;
  uint32_t bellsRung_ = 0;
  uint64_t revision_ = 0;
};

}  // namespace pc::bios

#include "pc/host/console_renderer.h"

#include <algorithm>

#include "pc/host/console_glyphs.h"

namespace pc::host {
namespace {

using bios::Cell;
using bios::TextScreen;

// PC colour numbers (blue = 1, red = 4) to ANSI colour digits (red = 1, blue = 4).
constexpr char kAnsiDigitOfPcColour[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

std::string ConsoleRenderer::SgrOf(uint8_t attribute) {
  std::string sgr = "\x1b[0";
  if (attribute & 0x80) sgr += ";5";
  sgr += (attribute & 0x08) ? ";9" : ";3";
  sgr += kAnsiDigitOfPcColour[attribute & 0x07];
  sgr += ";4";
  sgr += kAnsiDigitOfPcColour[(attribute >> 4) & 0x07];
  sgr += 'm';
  return sgr;
}

void ConsoleRenderer::DrawCell(std::string& out, int row, int column, Cell cell) {
  if (row != drawRow_ || column != drawColumn_) out += CursorTo(row, column);
  if (cell.attribute != drawAttribute_) out += SgrOf(cell.attribute);
  // NUL and 0FFh are blanks on the PC; the terminal gets plain blanks.
  bool blank = cell.character == 0 || cell.character == 0xFF;
  out += blank ? std::string_view(" ") : Utf8OfGlyph(cell.character);
  drawRow_ = row;
  drawAttribute_ = cell.attribute;
  // After the last column the terminal's cursor position is not to be trusted.
  drawColumn_ = column + 1 < shownColumns_ ? column + 1 : -1;
}

void ConsoleRenderer::SetTerminalSize(int rows, int columns) {
  terminalRows_ = rows > 0 ? rows : TextScreen::kRows;
  terminalColumns_ = columns > 0 ? columns : TextScreen::kColumns;
  // The notice takes the line below the picture: the last one, when the
  // terminal is too short.
  shownRows_ = Fits() ? TextScreen::kRows : std::min(TextScreen::kRows, terminalRows_ - 1);
  shownColumns_ = std::min(TextScreen::kColumns, terminalColumns_);
  Invalidate();
}

bool ConsoleRenderer::Fits() const {
  return terminalRows_ >= TextScreen::kRows && terminalColumns_ >= TextScreen::kColumns;
}

std::string ConsoleRenderer::SizeNotice() const {
  std::string text = "The console needs 80x25; this terminal is " +
                     std::to_string(terminalColumns_) + "x" + std::to_string(terminalRows_) + ".";
  // Short of the last column: a terminal may wrap after writing there.
  size_t room = static_cast<size_t>(std::max(terminalColumns_ - 1, 0));
  return CursorTo(shownRows_, 0) + "\x1b[0;7m" + text.substr(0, room) + "\x1b[0m";
}

bool ConsoleRenderer::InPicture(int row, int column) const {
  return row < shownRows_ && column < shownColumns_;
}

std::string ConsoleRenderer::Render(const TextScreen& screen) {
  std::string cells;
  if (!valid_) {
    cells = "\x1b[0m\x1b[H\x1b[2J";
    if (!Fits()) cells += SizeNotice();
    drawRow_ = drawColumn_ = drawAttribute_ = -1;
  }
  for (int row = 0; row < shownRows_; ++row) {
    for (int column = 0; column < shownColumns_; ++column) {
      Cell cell = screen.At(row, column);
      Cell& shown = shown_[row * TextScreen::kColumns + column];
      if (valid_ && cell == shown) continue;
      DrawCell(cells, row, column, cell);
      shown = cell;
    }
  }
  // A cursor outside what the terminal shows of the screen is hidden.
  bool inPicture = InPicture(screen.cursorRow(), screen.cursorColumn());
  bool visible = screen.CursorVisible() && inPicture;
  bool cursorMoved = screen.cursorRow() != shownCursorRow_ ||
                     screen.cursorColumn() != shownCursorColumn_ || visible != shownCursorVisible_;
  valid_ = true;
  if (cells.empty() && !cursorMoved) return {};
  // The cursor is hidden while cells are drawn so it does not flicker across.
  std::string out = cells.empty() ? std::string() : "\x1b[?25l" + cells;
  if (inPicture) out += CursorTo(screen.cursorRow(), screen.cursorColumn());
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  drawRow_ = inPicture ? screen.cursorRow() : -1;
  drawColumn_ = inPicture ? screen.cursorColumn() : -1;
  shownCursorRow_ = screen.cursorRow();
  shownCursorColumn_ = screen.cursorColumn();
  shownCursorVisible_ = visible;
  return out;
}

}  // namespace pc::host

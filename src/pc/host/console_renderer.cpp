#include "pc/host/console_renderer.h"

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
  drawColumn_ = column + 1 < TextScreen::kColumns ? column + 1 : -1;
}

std::string ConsoleRenderer::Render(const TextScreen& screen) {
  std::string cells;
  if (!valid_) {
    cells = "\x1b[0m\x1b[H\x1b[2J";
    drawRow_ = drawColumn_ = drawAttribute_ = -1;
  }
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      Cell cell = screen.At(row, column);
      Cell& shown = shown_[row * TextScreen::kColumns + column];
      if (valid_ && cell == shown) continue;
      DrawCell(cells, row, column, cell);
      shown = cell;
    }
  }
  bool visible = screen.CursorVisible();
  bool cursorMoved = screen.cursorRow() != shownCursorRow_ ||
                     screen.cursorColumn() != shownCursorColumn_ || visible != shownCursorVisible_;
  valid_ = true;
  if (cells.empty() && !cursorMoved) return {};
  // The cursor is hidden while cells are drawn so it does not flicker across.
  std::string out = cells.empty() ? std::string() : "\x1b[?25l" + cells;
  out += CursorTo(screen.cursorRow(), screen.cursorColumn());
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  drawRow_ = shownCursorRow_ = screen.cursorRow();
  drawColumn_ = shownCursorColumn_ = screen.cursorColumn();
  shownCursorVisible_ = visible;
  return out;
}

}  // namespace pc::host

/*
 * Keeps a grid of character cells that callers change by position or through teletype output at
 * the cursor. Cells are reached through rowStart_, so the cells of one row are contiguous, but
 * neighbouring rows need not be once a full-width scroll has reordered them. Teletype bytes move
 * the cursor with SetCursor and, at the window's bottom row, scroll the window through LineFeed.
 * Changes to cells or cursor end in Touch, which advances the revision.
 */
#include "pc/bios/text_screen.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace pc::bios {
namespace {

bool Inside(int row, int column) {
  return row >= 0 && row < TextScreen::kRows && column >= 0 && column < TextScreen::kColumns;
}

// Orders the corners before clamping them, so the result has at least one cell: rows 30 to 40
// become row 24, not an empty area.
Rect Clipped(const Rect& area) {
  Rect r;
  r.top = std::clamp(std::min(area.top, area.bottom), 0, TextScreen::kRows - 1);
  r.bottom = std::clamp(std::max(area.top, area.bottom), 0, TextScreen::kRows - 1);
  r.left = std::clamp(std::min(area.left, area.right), 0, TextScreen::kColumns - 1);
  r.right = std::clamp(std::max(area.left, area.right), 0, TextScreen::kColumns - 1);
  return r;
}

}  // namespace

TextScreen::TextScreen() {
  cells_.fill(Cell{});
  ResetRows();
}

void TextScreen::ResetRows() {
  for (int row = 0; row < kRows; ++row) rowStart_[row] = static_cast<uint16_t>(row * kColumns);
}

Cell TextScreen::At(int row, int column) const {
  if (!Inside(row, column)) return Cell{};
  return CellAt(row, column);
}

void TextScreen::Put(int row, int column, Cell cell) {
  if (!Inside(row, column)) return;
  CellAt(row, column) = cell;
  Touch();
}

void TextScreen::PutRow(int row, int column, std::string_view characters, uint8_t attribute) {
  if (column < 0) {
    // Drops what lies left of the screen: column -3 skips three characters. Widening to 64 bits
    // first keeps the negation defined for the smallest int.
    characters.remove_prefix(std::min(characters.size(), static_cast<size_t>(-int64_t{column})));
    column = 0;
  }
  if (!Inside(row, column)) return;
  size_t count = std::min<size_t>(characters.size(), static_cast<size_t>(kColumns - column));
  Cell* cell = &CellAt(row, column);
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four cells a store: the characters spread to every other byte, the
    // attribute in the bytes between. Every listing line passes here.
    static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0 &&
                  std::is_trivially_copyable_v<Cell>);
    // The product repeats the attribute in every odd byte: 0x1F gives 0x1F001F001F001F00.
    const uint64_t attributes = 0x0100010001000100ull * attribute;
    for (; i + 4 <= count; i += 4) {
      uint32_t four;
      std::memcpy(&four, characters.data() + i, sizeof four);
      uint64_t spread = four;
      // Two steps open the gaps: 0x44434241 becomes 0x0000444300004241 here and 0x0044004300420041
      // after the next.
      spread = (spread | (spread << 16)) & 0x0000FFFF0000FFFFull;
      spread = (spread | (spread << 8)) & 0x00FF00FF00FF00FFull;
      spread |= attributes;
      std::memcpy(static_cast<void*>(cell + i), &spread, sizeof spread);
    }
  }
  // Writes the last cells, at most three, or the whole run on a big-endian host.
  for (; i < count; ++i) cell[i] = Cell{static_cast<uint8_t>(characters[i]), attribute};
  Touch();
}

void TextScreen::Fill(const Rect& area, Cell cell) {
  Rect r = Clipped(area);
  // Whole blocks of cells copied at a time: a scroll blanks a row per line.
  constexpr int kBlock = 8;
  Cell block[kBlock];
  std::fill_n(block, kBlock, cell);
  int width = r.right - r.left + 1;
  for (int row = r.top; row <= r.bottom; ++row) {
    Cell* to = &CellAt(row, r.left);
    int column = 0;
    for (; column + kBlock <= width; column += kBlock)
      std::memcpy(to + column, block, sizeof block);
    for (; column < width; ++column) to[column] = cell;
  }
  Touch();
}

void TextScreen::ScrollUp(const Rect& area, int lines, uint8_t attribute) {
  Rect r = Clipped(area);
  int height = r.bottom - r.top + 1;
  if (lines <= 0 || lines > height) lines = height;
  int width = r.right - r.left + 1;
  // A rowStart_ entry stands for a whole row, so a narrower area must have its cells copied
  // instead.
  if (width == kColumns) {
    // The rows that leave the top come back at the bottom, to be blanked.
    std::rotate(&rowStart_[r.top], &rowStart_[r.top] + lines, &rowStart_[r.bottom] + 1);
  } else {
    // Runs from the top down, so each row is read before it is overwritten.
    for (int row = r.top; row + lines <= r.bottom; ++row) {
      const Cell* from = &CellAt(row + lines, r.left);
      std::copy(from, from + width, &CellAt(row, r.left));
    }
  }
  // Also covers the full blanking: with lines equal to height no row was copied and this fills the
  // whole area. Its Touch serves the scroll too.
  Fill(Rect{r.bottom - lines + 1, r.left, r.bottom, r.right}, Cell{' ', attribute});
}

void TextScreen::ScrollDown(const Rect& area, int lines, uint8_t attribute) {
  Rect r = Clipped(area);
  int height = r.bottom - r.top + 1;
  if (lines <= 0 || lines > height) lines = height;
  int width = r.right - r.left + 1;
  // Runs from the bottom up, since here the rows above are the sources and must still be intact.
  for (int row = r.bottom; row - lines >= r.top; --row) {
    const Cell* from = &CellAt(row - lines, r.left);
    std::copy(from, from + width, &CellAt(row, r.left));
  }
  Fill(Rect{r.top, r.left, r.top + lines - 1, r.right}, Cell{' ', attribute});
}

void TextScreen::SetCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 0, kRows - 1);
  cursorColumn_ = std::clamp(column, 0, kColumns - 1);
  Touch();
}

void TextScreen::SetCursorShape(CursorShape shape) {
  cursorShape_ = shape;
  Touch();
}

bool TextScreen::CursorVisible() const {
  return (cursorShape_.start & 0x20) == 0 && (cursorShape_.start & 0x1F) <= cursorShape_.end;
}

void TextScreen::SetVideoMode(uint8_t mode) {
  videoMode_ = mode == kTextMode ? mode : kTextMode;
  cells_.fill(Cell{});
  ResetRows();
  cursorShape_ = CursorShape{};
  attribute_ = 0x07;
  window_ = Rect{};
  // Comes last, as its Touch marks all the changes above.
  SetCursor(0, 0);
}

void TextScreen::SetAttribute(uint8_t attribute) {
  attribute_ = attribute;
}

void TextScreen::SetWindow(const Rect& window) {
  window_ = Clipped(window);
  SetCursor(window_.top, window_.left);
}

void TextScreen::Restore(const TextScreen& saved) {
  // Both counters are kept across the assignment, which would otherwise set them back to the saved
  // values.
  uint32_t bells = bellsRung_;
  uint64_t revision = revision_;
  *this = saved;
  bellsRung_ = bells;
  revision_ = revision;
  Touch();
}

void TextScreen::WriteTeletype(std::string_view bytes) {
  for (char c : bytes) WriteTeletype(static_cast<uint8_t>(c));
}

void TextScreen::WriteTeletype(uint8_t byte) {
  // A cursor put outside the window (by a direct cursor move) is taken back
  // inside first, so that output never lands on the status line.
  int row = std::clamp(cursorRow_, window_.top, window_.bottom);
  int column = std::clamp(cursorColumn_, window_.left, window_.right);
  switch (byte) {
    case 7:
      ++bellsRung_;
      Touch();
      return;
    case 8:
      SetCursor(row, std::max(column - 1, window_.left));
      return;
    case 10:
      // LineFeed works from the stored cursor, so the clamped position is stored first. The column
      // stays, as only CR returns to the left edge.
      SetCursor(row, column);
      LineFeed();
      return;
    case 13:
      SetCursor(row, window_.left);
      return;
    default:
      break;
  }
  CellAt(row, column) = Cell{byte, attribute_};
  // The wrap happens as soon as the last column is written: in the default window a glyph at
  // column 79 leaves the cursor at column 0 of the next row.
  if (column < window_.right) {
    SetCursor(row, column + 1);
    return;
  }
  SetCursor(row, window_.left);
  LineFeed();
}

// On the window's bottom row the cursor stays put and the text moves up instead; the freed row
// takes the current attribute_.
void TextScreen::LineFeed() {
  if (cursorRow_ < window_.bottom) {
    SetCursor(cursorRow_ + 1, cursorColumn_);
    return;
  }
  ScrollUp(window_, 1, attribute_);
  Touch();
}

}  // namespace pc::bios

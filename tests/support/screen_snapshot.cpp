/*
 * Copies the text screen into an array of cells and answers questions about characters, colours
 * and positions from that copy, so later output does not change the answers. The screen itself
 * counts from 0, while callers here count from 1; the cursor is converted when the copy is made
 * and cells when they are looked up.
 */
#include "screen_snapshot.h"

namespace sim {

using pc::bios::TextScreen;

ScreenSnapshot::ScreenSnapshot(const TextScreen& screen) {
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      cells_[row * TextScreen::kColumns + column] = screen.At(row, column);
    }
  }
  cursor_ = Position{screen.cursorRow() + 1, screen.cursorColumn() + 1};
}

// Row 2, column 1 is cell 80. A position off the screen gives a default cell instead of reading
// outside the array.
pc::bios::Cell ScreenSnapshot::CellAt(int row, int column) const {
  if (row < 1 || row > TextScreen::kRows || column < 1 || column > TextScreen::kColumns) {
    return pc::bios::Cell{};
  }
  return cells_[(row - 1) * TextScreen::kColumns + (column - 1)];
}

std::string ScreenSnapshot::Row(int row) const {
  std::string text;
  for (int column = 1; column <= TextScreen::kColumns; ++column) {
    text += static_cast<char>(CellAt(row, column).character);
  }
  return text;
}

std::string ScreenSnapshot::TrimmedRow(int row) const {
  std::string text = Row(row);
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string ScreenSnapshot::Text() const {
  std::string text;
  int lastRow = TextScreen::kRows;
  while (lastRow > 0 && TrimmedRow(lastRow).empty()) --lastRow;
  for (int row = 1; row <= lastRow; ++row) {
    if (row > 1) text += '\n';
    text += TrimmedRow(row);
  }
  return text;
}

uint8_t ScreenSnapshot::CharacterAt(int row, int column) const {
  return CellAt(row, column).character;
}

uint8_t ScreenSnapshot::AttributeAt(int row, int column) const {
  return CellAt(row, column).attribute;
}

std::optional<uint8_t> ScreenSnapshot::UniformAttribute(int row, int column, int length) const {
  uint8_t first = AttributeAt(row, column);
  for (int i = 1; i < length; ++i) {
    // A run that passes column 80 meets default cells and does not go on in the next row.
    if (AttributeAt(row, column + i) != first) return std::nullopt;
  }
  return first;
}

std::optional<ScreenSnapshot::Position> ScreenSnapshot::Find(std::string_view text) const {
  if (text.empty()) return Position{1, 1};
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    // Each cell is one byte of the row's string, so offset 0 is column 1. Text that runs over the
    // end of a row is not found.
    size_t at = Row(row).find(text);
    if (at != std::string::npos) return Position{row, static_cast<int>(at) + 1};
  }
  return std::nullopt;
}

std::optional<uint8_t> ScreenSnapshot::AttributeOf(std::string_view text) const {
  std::optional<Position> at = Find(text);
  // Find places an empty text at row 1, column 1, but it covers no cell and so has no colour.
  if (!at || text.empty()) return std::nullopt;
  return UniformAttribute(at->row, at->column, static_cast<int>(text.size()));
}

}  // namespace sim

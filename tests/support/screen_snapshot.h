#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/bios/text_screen.h"

namespace sim {

// A copy of the 80x25 text screen at one moment, read the way the door
// counts: rows 1..25, columns 1..80.
class ScreenSnapshot {
 public:
  explicit ScreenSnapshot(const pc::bios::TextScreen& screen);

  // The row's 80 characters as bytes (code page 437), or without the blanks at its end.
  std::string Row(int row) const;
  std::string TrimmedRow(int row) const;
  // Every row trimmed, joined with '\n', without the empty rows at the end.
  std::string Text() const;

  uint8_t CharacterAt(int row, int column) const;
  uint8_t AttributeAt(int row, int column) const;
  // The attribute shared by `length` cells from row/column, if they share one.
  std::optional<uint8_t> UniformAttribute(int row, int column, int length) const;

  struct Position {
    int row = 0;
    int column = 0;
    friend bool operator==(const Position&, const Position&) = default;
  };
  // The first place (top to bottom, left to right) the text appears inside one row.
  std::optional<Position> Find(std::string_view text) const;
  bool Contains(std::string_view text) const { return Find(text).has_value(); }
  // The colour the text is shown in where Find finds it, if all of it has one.
  std::optional<uint8_t> AttributeOf(std::string_view text) const;

  Position cursor() const { return cursor_; }

 private:
  pc::bios::Cell CellAt(int row, int column) const;

  std::array<pc::bios::Cell, pc::bios::TextScreen::kColumns * pc::bios::TextScreen::kRows> cells_;
  Position cursor_;
};

}  // namespace sim

#include "screen/local_screen.h"

#include <algorithm>

namespace screen {

using pc::bios::Rect;
using pc::bios::TextScreen;

void LocalScreen::SetWindow(const Area& area) {
  screen_.SetWindow(Rect{area.top - 1, area.left - 1, area.bottom - 1, area.right - 1});
}

Area LocalScreen::window() const {
  const Rect& w = screen_.window();
  return Area{w.left + 1, w.top + 1, w.right + 1, w.bottom + 1};
}

void LocalScreen::Write(std::string_view text) {
  screen_.WriteTeletype(text);
}

void LocalScreen::WriteChar(uint8_t character) {
  screen_.WriteTeletype(character);
}

void LocalScreen::Clear() {
  screen_.ClearWindow();
}

void LocalScreen::ClearAll() {
  screen_.Fill(Rect{}, pc::bios::Cell{' ', screen_.attribute()});
  GoTo(1, 1);
}

void LocalScreen::GoTo(int row, int column) {
  const Rect& w = screen_.window();
  screen_.SetCursor(w.top + std::clamp(row - 1, 0, w.bottom - w.top),
                    w.left + std::clamp(column - 1, 0, w.right - w.left));
}

int LocalScreen::cursorRow() const {
  return screen_.cursorRow() - screen_.window().top + 1;
}

int LocalScreen::cursorColumn() const {
  return screen_.cursorColumn() - screen_.window().left + 1;
}

void LocalScreen::SetForeground(uint8_t colour) {
  uint8_t blink = colour >= 16 ? 0x80 : 0x00;
  screen_.SetAttribute(
      static_cast<uint8_t>((screen_.attribute() & 0x70) | (colour & 0x0F) | blink));
}

void LocalScreen::SetBackground(uint8_t colour) {
  screen_.SetAttribute(static_cast<uint8_t>((screen_.attribute() & 0x8F) | ((colour & 0x07) << 4)));
}

void LocalScreen::Apply(const AnsiResult& result) {
  switch (result.action) {
    case AnsiAction::kWrite:
      WriteChar(result.character);
      break;
    case AnsiAction::kGoTo:
      GoTo(result.row, result.column);
      break;
    case AnsiAction::kClear:
      Clear();
      break;
    case AnsiAction::kBackground:
      SetBackground(result.value);
      break;
    case AnsiAction::kForeground:
      SetForeground(result.value);
      break;
    case AnsiAction::kAttribute:
      SetAttribute(result.value);
      break;
    case AnsiAction::kNone:
      break;
  }
}

void LocalScreen::WriteAt(int row, int column, std::string_view text, uint8_t attribute) {
  if (row < 1 || row > TextScreen::kRows || column < 1 || column > TextScreen::kColumns) return;
  int offset = (row - 1) * TextScreen::kColumns + (column - 1);
  for (char c : text) {
    if (offset >= TextScreen::kRows * TextScreen::kColumns) break;
    screen_.Put(offset / TextScreen::kColumns, offset % TextScreen::kColumns,
                pc::bios::Cell{static_cast<uint8_t>(c), attribute});
    ++offset;
  }
}

}  // namespace screen

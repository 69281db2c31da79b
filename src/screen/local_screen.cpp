#include "screen/local_screen.h"

namespace screen {

using pc::bios::TextScreen;

void LocalScreen::ClearAll() {
  screen_.Fill(pc::bios::Rect{}, pc::bios::Cell{' ', window_.attribute()});
  window_.GoTo(1, 1);
}

void WriteAt(TextScreen& screen, int row, int column, std::string_view text, uint8_t attribute) {
  if (row < 1 || row > TextScreen::kRows || column < 1 || column > TextScreen::kColumns) return;
  int offset = (row - 1) * TextScreen::kColumns + (column - 1);
  for (char c : text) {
    if (offset >= TextScreen::kRows * TextScreen::kColumns) break;
    screen.Put(offset / TextScreen::kColumns, offset % TextScreen::kColumns,
               pc::bios::Cell{static_cast<uint8_t>(c), attribute});
    ++offset;
  }
}

}  // namespace screen

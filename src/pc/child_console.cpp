/*
 * Copies the screen, then confines teletype output to a window above the bottom row until
 * destruction restores the copy.
 */
#include "pc/child_console.h"

#include <algorithm>

namespace pc {

ChildConsole::ChildConsole(bios::TextScreen& screen) : screen_(screen), saved_(screen) {
  int row = std::min(screen_.cursorRow(), kChildRows - 1);
  int column = screen_.cursorColumn();
  screen_.SetWindow({0, 0, kChildRows - 1, bios::TextScreen::kColumns - 1});
  // SetWindow has moved the cursor to the top left.
  screen_.SetCursor(row, column);
}

ChildConsole::~ChildConsole() {
  screen_.Restore(saved_);
}

}  // namespace pc

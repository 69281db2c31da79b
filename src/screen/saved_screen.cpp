#include "screen/saved_screen.h"

namespace screen {

using pc::bios::Cell;
using pc::bios::Rect;

std::unique_ptr<SavedScreen> SavedScreen::Save(pc::bios::TextScreen& screen, format::Heap& heap,
                                               const Area& area) {
  Rect rect = ToRect(area);
  size_t cells = static_cast<size_t>(rect.bottom - rect.top + 1) * (rect.right - rect.left + 1);
  std::optional<HeapBlock> block = HeapBlock::Allocate(heap, cells * 2);
  if (!block) return nullptr;
  return std::unique_ptr<SavedScreen>(new SavedScreen(screen, std::move(*block), rect));
}

SavedScreen::SavedScreen(pc::bios::TextScreen& screen, HeapBlock cells, const Rect& rect)
    : screen_(screen),
      cells_(std::move(cells)),
      rect_(rect),
      cursorRow_(screen.cursorRow()),
      cursorColumn_(screen.cursorColumn()) {
  std::span<uint8_t> bytes = cells_.bytes();
  size_t at = 0;
  for (int row = rect_.top; row <= rect_.bottom; ++row) {
    for (int column = rect_.left; column <= rect_.right; ++column) {
      Cell cell = screen_.At(row, column);
      bytes[at++] = cell.character;
      bytes[at++] = cell.attribute;
    }
  }
}

SavedScreen::~SavedScreen() {
  std::span<const uint8_t> bytes = cells_.bytes();
  size_t at = 0;
  for (int row = rect_.top; row <= rect_.bottom; ++row) {
    for (int column = rect_.left; column <= rect_.right; ++column) {
      screen_.Put(row, column, Cell{bytes[at], bytes[at + 1]});
      at += 2;
    }
  }
  screen_.SetCursor(cursorRow_, cursorColumn_);
}

}  // namespace screen

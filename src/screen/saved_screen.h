#pragma once

#include <memory>

#include "format/heap.h"
#include "pc/bios/text_screen.h"
#include "screen/heap_block.h"
#include "screen/screen_area.h"

namespace screen {

// The cells of an area of the screen and the screen's cursor, kept in the
// door's heap and put back when this is destroyed.
class SavedScreen {
 public:
  // Null when the heap has no room for the cells.
  static std::unique_ptr<SavedScreen> Save(pc::bios::TextScreen& screen, format::Heap& heap,
                                           const Area& area);
  ~SavedScreen();
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

 private:
  SavedScreen(pc::bios::TextScreen& screen, HeapBlock cells, const pc::bios::Rect& rect);

  pc::bios::TextScreen& screen_;
  HeapBlock cells_;
  pc::bios::Rect rect_;
  int cursorRow_;
  int cursorColumn_;
};

}  // namespace screen

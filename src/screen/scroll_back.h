#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "format/heap.h"
#include "pc/bios/text_screen.h"
#include "screen/heap_block.h"

namespace screen {

// Error numbers of the toolkit's terminal window.
inline constexpr int kToolkitBufferTooBig = 9980;

// The terminal window's text, kept in the door's heap: up to `lines` lines of
// `columns` cells, oldest first. The newest `liveRows` lines are the live
// screen the terminal writes on, with the cursor; lines that scroll off its
// top stay behind as the scroll-back, until the oldest make room for new ones.
class ScrollBack {
 public:
  // One block of the heap holds it all, so it must fit in a 64 KB segment
  // (kToolkitBufferTooBig); kToolkitNoMemory when the heap has no such block.
  static constexpr size_t kLargestBlock = 65520;
  static std::unique_ptr<ScrollBack> Create(format::Heap& heap, int lines, int columns,
                                            int liveRows, int& error);

  int capacity() const { return capacity_; }
  int columns() const { return columns_; }
  int liveRows() const { return liveRows_; }
  // Lines in use, and the first of the live screen (0 is the oldest line).
  int lineCount() const { return count_; }
  int liveTop() const { return count_ > liveRows_ ? count_ - liveRows_ : 0; }
  // How many lines have ever been added at the bottom: a view that holds its
  // place in the scroll-back moves back by as many.
  uint64_t linesAdded() const { return added_; }

  pc::bios::Cell At(int line, int column) const;
  int cursorLine() const { return cursorLine_; }      // 0 is the oldest line
  int cursorColumn() const { return cursorColumn_; }  // 0-based

  // A glyph at the cursor, which wraps at the last column.
  void Put(uint8_t character, uint8_t attribute);
  // Back one column, blanking the cell (not past the first column).
  void Backspace(uint8_t attribute);
  void CarriageReturn() { cursorColumn_ = 0; }
  void LineFeed();
  // Row and column 1-based on the live screen, clamped to it.
  void GoTo(int row, int column);
  // Clears the live screen: what it shows moves up into the scroll-back.
  void ClearLive();

  // Every line from the first to the last that holds text, each as its
  // characters without the blanks at its end, followed by CR LF.
  std::string Text() const;

 private:
  ScrollBack(HeapBlock block, int lines, int columns, int liveRows);
  uint8_t* CellBytes(int line, int column);
  const uint8_t* CellBytes(int line, int column) const;
  void AddLine();
  bool LineBlank(int line) const;

  HeapBlock block_;
  int capacity_;
  int columns_;
  int liveRows_;
  int first_ = 0;  // the ring slot of the oldest line
  int count_ = 1;
  int cursorLine_ = 0;
  int cursorColumn_ = 0;
  uint64_t added_ = 0;
};

}  // namespace screen

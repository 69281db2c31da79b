#include "screen/scroll_back.h"

#include <algorithm>

#include "screen/ansi_interpreter.h"

namespace screen {

using pc::bios::Cell;

namespace {

constexpr size_t kCellBytes = 2;
constexpr uint8_t kBlankAttribute = 0x07;

}  // namespace

std::unique_ptr<ScrollBack> ScrollBack::Create(format::Heap& heap, int lines, int columns,
                                               int liveRows, int& error) {
  lines = std::max(lines, 1);
  columns = std::max(columns, 1);
  liveRows = std::clamp(liveRows, 1, lines);
  size_t bytes = static_cast<size_t>(lines) * static_cast<size_t>(columns) * kCellBytes;
  if (bytes > kLargestBlock) {
    error = kToolkitBufferTooBig;
    return nullptr;
  }
  std::optional<HeapBlock> block = HeapBlock::Allocate(heap, bytes);
  if (!block) {
    error = kToolkitNoMemory;
    return nullptr;
  }
  error = 0;
  return std::unique_ptr<ScrollBack>(new ScrollBack(std::move(*block), lines, columns, liveRows));
}

ScrollBack::ScrollBack(HeapBlock block, int lines, int columns, int liveRows)
    : block_(std::move(block)), capacity_(lines), columns_(columns), liveRows_(liveRows) {
  std::span<uint8_t> bytes = block_.bytes();
  for (size_t at = 0; at < bytes.size(); at += kCellBytes) {
    bytes[at] = ' ';
    bytes[at + 1] = kBlankAttribute;
  }
}

uint8_t* ScrollBack::CellBytes(int line, int column) {
  int slot = (first_ + line) % capacity_;
  return block_.bytes().data() + (static_cast<size_t>(slot) * columns_ + column) * kCellBytes;
}

const uint8_t* ScrollBack::CellBytes(int line, int column) const {
  int slot = (first_ + line) % capacity_;
  return block_.bytes().data() + (static_cast<size_t>(slot) * columns_ + column) * kCellBytes;
}

Cell ScrollBack::At(int line, int column) const {
  if (line < 0 || line >= count_ || column < 0 || column >= columns_) return Cell{};
  const uint8_t* cell = CellBytes(line, column);
  return Cell{cell[0], cell[1]};
}

void ScrollBack::AddLine() {
  if (count_ == capacity_) {
    first_ = (first_ + 1) % capacity_;  // the oldest line makes room
  } else {
    ++count_;
  }
  for (int column = 0; column < columns_; ++column) {
    uint8_t* cell = CellBytes(count_ - 1, column);
    cell[0] = ' ';
    cell[1] = kBlankAttribute;
  }
  ++added_;
}

void ScrollBack::Put(uint8_t character, uint8_t attribute) {
  uint8_t* cell = CellBytes(cursorLine_, cursorColumn_);
  cell[0] = character;
  cell[1] = attribute;
  if (++cursorColumn_ < columns_) return;
  cursorColumn_ = 0;
  LineFeed();
}

void ScrollBack::Backspace(uint8_t attribute) {
  if (cursorColumn_ == 0) return;
  --cursorColumn_;
  uint8_t* cell = CellBytes(cursorLine_, cursorColumn_);
  cell[0] = ' ';
  cell[1] = attribute;
}

void ScrollBack::LineFeed() {
  if (cursorLine_ < count_ - 1) {
    ++cursorLine_;
    return;
  }
  AddLine();
  cursorLine_ = count_ - 1;
}

void ScrollBack::GoTo(int row, int column) {
  int line = liveTop() + std::clamp(row, 1, liveRows_) - 1;
  while (count_ <= line) AddLine();
  cursorLine_ = line;
  cursorColumn_ = std::clamp(column, 1, columns_) - 1;
}

void ScrollBack::ClearLive() {
  // The blank lines at the end are not worth keeping; the rest scrolls up.
  int used = count_;
  while (used > 0 && LineBlank(used - 1)) --used;
  cursorColumn_ = 0;
  if (used == 0) {
    count_ = 1;
    for (int column = 0; column < columns_; ++column) {
      uint8_t* cell = CellBytes(0, column);
      cell[0] = ' ';
      cell[1] = kBlankAttribute;
    }
    cursorLine_ = 0;
    return;
  }
  count_ = used;
  for (int line = 0; line < liveRows_; ++line) AddLine();
  cursorLine_ = liveTop();
}

bool ScrollBack::LineBlank(int line) const {
  for (int column = 0; column < columns_; ++column) {
    if (CellBytes(line, column)[0] != ' ') return false;
  }
  return true;
}

std::string ScrollBack::Text() const {
  int last = count_;
  while (last > 0 && LineBlank(last - 1)) --last;
  std::string text;
  for (int line = 0; line < last; ++line) {
    int end = columns_;
    while (end > 0 && CellBytes(line, end - 1)[0] == ' ') --end;
    for (int column = 0; column < end; ++column) {
      text += static_cast<char>(CellBytes(line, column)[0]);
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace screen

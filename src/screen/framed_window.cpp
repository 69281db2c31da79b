#include "screen/framed_window.h"

#include <algorithm>

namespace screen {

using pc::bios::Cell;
using pc::bios::Rect;
using pc::bios::TextScreen;

namespace {

struct FrameGlyphs {
  uint8_t topLeft, top, topRight, side, bottomLeft, bottomRight;
};

constexpr FrameGlyphs kSingleFrame{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr FrameGlyphs kDoubleFrame{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};

Area InsideOf(const Area& frame) {
  Rect r = ToRect(frame);
  bool hasInside = r.bottom - r.top >= 2 && r.right - r.left >= 2;
  return ToArea(hasInside ? Rect{r.top + 1, r.left + 1, r.bottom - 1, r.right - 1} : r);
}

uint8_t FrameGlyphAt(const FrameGlyphs& g, const Rect& r, int row, int column) {
  bool top = row == r.top, bottom = row == r.bottom;
  bool left = column == r.left, right = column == r.right;
  if (top && left) return g.topLeft;
  if (top && right) return g.topRight;
  if (bottom && left) return g.bottomLeft;
  if (bottom && right) return g.bottomRight;
  if (top || bottom) return g.top;
  if (left || right) return g.side;
  return ' ';
}

}  // namespace

FramedWindow::FramedWindow(TextScreen& screen, const Area& frame, uint8_t attribute,
                           FrameStyle style)
    : screen_(screen), frame_(frame), attribute_(attribute), inside_(screen, InsideOf(frame)) {
  Save();
  Draw(style);
  DrawShadow();
  inside_.SetAttribute(attribute_);
  inside_.GoTo(1, 1);
}

FramedWindow::~FramedWindow() {
  Close();
}

void FramedWindow::Save() {
  savedCursorRow_ = screen_.cursorRow();
  savedCursorColumn_ = screen_.cursorColumn();
  Rect r = ToRect(frame_);
  saved_ = Rect{r.top, r.left, std::min(r.bottom + 1, TextScreen::kRows - 1),
                std::min(r.right + 2, TextScreen::kColumns - 1)};
  under_.clear();
  for (int row = saved_.top; row <= saved_.bottom; ++row) {
    for (int column = saved_.left; column <= saved_.right; ++column) {
      under_.push_back(screen_.At(row, column));
    }
  }
}

void FramedWindow::Draw(FrameStyle style) {
  const FrameGlyphs& glyphs = style == FrameStyle::kDouble ? kDoubleFrame : kSingleFrame;
  Rect r = ToRect(frame_);
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int column = r.left; column <= r.right; ++column) {
      screen_.Put(row, column, Cell{FrameGlyphAt(glyphs, r, row, column), attribute_});
    }
  }
}

void FramedWindow::DrawShadow() {
  Rect r = ToRect(frame_);
  auto shade = [&](int row, int column) {
    if (row >= TextScreen::kRows || column >= TextScreen::kColumns) return;
    Cell cell = screen_.At(row, column);
    screen_.Put(row, column, Cell{cell.character, kShadowAttribute});
  };
  // Two columns to the right (a cell is twice as tall as wide), one row below.
  for (int row = r.top + 1; row <= r.bottom + 1; ++row) {
    shade(row, r.right + 1);
    shade(row, r.right + 2);
  }
  for (int column = r.left + 2; column <= r.right; ++column) shade(r.bottom + 1, column);
}

void FramedWindow::Close() {
  if (!open_) return;
  open_ = false;
  size_t index = 0;
  for (int row = saved_.top; row <= saved_.bottom; ++row) {
    for (int column = saved_.left; column <= saved_.right; ++column) {
      screen_.Put(row, column, under_[index++]);
    }
  }
  screen_.SetCursor(savedCursorRow_, savedCursorColumn_);
}

}  // namespace screen

/*
 * Writes text into a rectangle of the text screen, wrapping and scrolling inside it. Write and
 * WriteChar set bells apart; other bytes either become glyphs at the window's own cursor or move
 * that cursor, and a step below the last row scrolls through LineFeed. row_ and column_ are
 * 0-based screen coordinates kept within rect_, and PlaceCursor copies them to the screen's cursor
 * once a change is complete.
 */
#include "screen/text_window.h"

#include <algorithm>

namespace screen {

using pc::bios::Cell;
using pc::bios::Rect;
using pc::bios::TextScreen;

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

// The bytes that act instead of showing as glyphs.
bool IsControl(uint8_t character) {
  constexpr uint32_t kActing =
      1u << kBell | 1u << kBackspace | 1u << kLineFeed | 1u << kCarriageReturn;
  // The comparison must come first, as shifting a 32-bit value by 32 or more is undefined: 'A'
  // (65) stops there, while 10 goes on to test bit 10.
  return character <= kCarriageReturn && ((kActing >> character) & 1u) != 0;
}

}  // namespace

TextWindow::TextWindow(TextScreen& screen, const Area& area)
    : screen_(screen), rect_(ToRect(area)), attribute_(screen.attribute()) {
  // The window takes over the screen's cursor, pulled inside rect_ if it lies outside; the
  // screen's own cursor is not moved here.
  row_ = std::clamp(screen.cursorRow(), rect_.top, rect_.bottom);
  column_ = std::clamp(screen.cursorColumn(), rect_.left, rect_.right);
}

void TextWindow::SetArea(const Area& area) {
  rect_ = ToRect(area);
  row_ = rect_.top;
  column_ = rect_.left;
  PlaceCursor();
}

Area TextWindow::area() const {
  return ToArea(rect_);
}

void TextWindow::PlaceCursor() {
  screen_.SetCursor(row_, column_);
}

// The same cells, scrolls and bells as writing each character alone, but
// each stretch of glyphs goes into video memory in one piece and the screen's
// cursor moves once, at the end.
void TextWindow::Write(std::string_view text) {
  bool cursorMoved = false;
  while (!text.empty()) {
    uint8_t character = static_cast<uint8_t>(text.front());
    if (!IsControl(character)) {
      text.remove_prefix(WriteGlyphs(text));
    } else {
      text.remove_prefix(1);
      if (character == kBell) {
        screen_.WriteTeletype(kBell);
        continue;  // a bell alone leaves the cursor where it was
      }
      Act(character);
    }
    cursorMoved = true;
  }
  if (cursorMoved) PlaceCursor();
}

size_t TextWindow::WriteGlyphs(std::string_view text) {
  // Both edges are inclusive, hence the + 1. At the right edge room is still 1, so a text that
  // starts with a glyph always shrinks and the loop in Write ends.
  size_t room = static_cast<size_t>(rect_.right - column_ + 1);
  size_t limit = std::min(text.size(), room);
  // One pass: the stretches between colour changes are short, and four
  // searches through one cost more than they save.
  size_t count = 0;
  while (count < limit && !IsControl(static_cast<uint8_t>(text[count]))) ++count;
  screen_.PutRow(row_, column_, text.substr(0, count), attribute_);
  // A filled row wraps at once. With columns 0 to 79 and the cursor at 75, room is 5: of 8 glyphs
  // 5 are written, the cursor goes to column 0 a row down, and the next call writes the other 3.
  if (count < room) {
    column_ += static_cast<int>(count);
  } else {
    column_ = rect_.left;
    LineFeed();
  }
  return count;
}

void TextWindow::WriteChar(uint8_t character) {
  if (character == kBell) {
    screen_.WriteTeletype(kBell);  // the BIOS only counts it
    return;
  }
  Act(character);
  PlaceCursor();
}

void TextWindow::Act(uint8_t character) {
  switch (character) {
    case kBackspace:
      // Moves without erasing, and stops at the left edge instead of going up a row.
      column_ = std::max(column_ - 1, rect_.left);
      break;
    case kLineFeed:
      LineFeed();
      break;
    case kCarriageReturn:
      column_ = rect_.left;
      break;
    default:
      screen_.Put(row_, column_, Cell{character, attribute_});
      if (column_ < rect_.right) {
        ++column_;
      } else {
        column_ = rect_.left;
        LineFeed();
      }
      break;
  }
}

void TextWindow::LineFeed() {
  if (row_ < rect_.bottom) {
    ++row_;
    return;
  }
  // On the bottom row the text moves up and row_ stays; column_ is left alone in both cases.
  screen_.ScrollUp(rect_, 1, attribute_);
}

void TextWindow::Clear() {
  screen_.Fill(rect_, Cell{' ', attribute_});
  row_ = rect_.top;
  column_ = rect_.left;
  PlaceCursor();
}

void TextWindow::GoTo(int row, int column) {
  // Turns a 1-based window row into a screen row: with top 5 and bottom 10, row 3 gives 7, row 0
  // gives 5 and row 99 gives 10.
  row_ = rect_.top + std::clamp(row - 1, 0, rect_.bottom - rect_.top);
  column_ = rect_.left + std::clamp(column - 1, 0, rect_.right - rect_.left);
  PlaceCursor();
}

void TextWindow::SetForeground(uint8_t colour) {
  // Colours below 16 clear blink. Colour 20 on attribute 0x17 keeps background 0x10, takes 4 and
  // sets 0x80: 0x94.
  uint8_t blink = colour >= 16 ? 0x80 : 0x00;
  attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (colour & 0x0F) | blink);
}

void TextWindow::SetBackground(uint8_t colour) {
  // 0x8F keeps blink and foreground: colour 2 on 0x94 gives 0xA4.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void TextWindow::Apply(const AnsiResult& result) {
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

}  // namespace screen

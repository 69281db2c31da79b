/*
 * Collects pieces of text with their colours and joins them on demand, with or without the
 * colours. Widths are counted from the text alone.
 */
#include "queues/styled_text.h"

namespace queues {

StyledText& StyledText::Add(const std::string& colour, std::string_view text) {
  pieces_.push_back({colour, std::string(text)});
  return *this;
}

std::string StyledText::Render(bool ansi) const {
  std::string text;
  for (const Piece& piece : pieces_) {
    if (ansi) text += piece.colour;
    text += piece.text;
  }
  return text;
}

size_t StyledText::VisibleLength() const {
  size_t length = 0;
  for (const Piece& piece : pieces_) length += piece.text.size();
  return length;
}

std::string StyledText::PaddedTo(bool ansi, size_t width) const {
  std::string text = Render(ansi);
  size_t visible = VisibleLength();
  if (visible < width) text.append(width - visible, ' ');
  return text;
}

std::string StyledText::CenteredIn(bool ansi, size_t width) const {
  size_t visible = VisibleLength();
  // Tested first because the sizes are unsigned and width - visible would wrap.
  if (visible >= width) return Render(ansi);
  // An odd blank goes to the right: 40 visible in 79 gives 19 before and 20 after.
  size_t before = (width - visible) / 2;
  std::string text(before, ' ');
  text += Render(ansi);
  text.append(width - visible - before, ' ');
  return text;
}

}  // namespace queues

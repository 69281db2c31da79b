#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace queues {

// One caller-facing text in pieces, each with the colour it is shown in. The
// plain form is the pieces' texts alone; padding and centring count only what
// the caller sees, so both forms line up alike.
class StyledText {
 public:
  StyledText() = default;
  // A piece in the current colour (no colour change before it).
  explicit StyledText(std::string_view text) { Add({}, text); }

  StyledText& Add(const std::string& colour, std::string_view text);
  // A piece with no colour of its own.
  StyledText& Plain(std::string_view text) { return Add({}, text); }

  std::string Render(bool ansi) const;
  size_t VisibleLength() const;
  // Rendered, then blanks up to `width` visible columns.
  std::string PaddedTo(bool ansi, size_t width) const;
  // Rendered behind (width - visible) div 2 blanks and padded to `width`.
  std::string CenteredIn(bool ansi, size_t width) const;

 private:
  struct Piece {
    std::string colour;
    std::string text;
  };
  std::vector<Piece> pieces_;
};

}  // namespace queues

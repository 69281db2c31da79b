#pragma once

#include "pc/bios/text_screen.h"

namespace screen {

// A rectangle of the screen in the door's 1-based columns and rows, inclusive.
struct Area {
  int left = 1;
  int top = 1;
  int right = 80;
  int bottom = 25;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  friend bool operator==(const Area&, const Area&) = default;
};

// The door's output window: rows 1 to 24, row 25 left to the status line.
inline constexpr Area kOutputWindow{1, 1, 80, 24};
inline constexpr Area kWholeScreen{1, 1, 80, 25};

// The area as the BIOS counts (0-based), ordered and clipped to the screen.
pc::bios::Rect ToRect(const Area& area);
Area ToArea(const pc::bios::Rect& rect);

}  // namespace screen

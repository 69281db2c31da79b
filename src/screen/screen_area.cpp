#include "screen/screen_area.h"

#include <algorithm>

namespace screen {

using pc::bios::Rect;
using pc::bios::TextScreen;

Rect ToRect(const Area& area) {
  Rect r{std::min(area.top, area.bottom) - 1, std::min(area.left, area.right) - 1,
         std::max(area.top, area.bottom) - 1, std::max(area.left, area.right) - 1};
  r.top = std::clamp(r.top, 0, TextScreen::kRows - 1);
  r.bottom = std::clamp(r.bottom, 0, TextScreen::kRows - 1);
  r.left = std::clamp(r.left, 0, TextScreen::kColumns - 1);
  r.right = std::clamp(r.right, 0, TextScreen::kColumns - 1);
  return r;
}

Area ToArea(const Rect& rect) {
  return Area{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
}

}  // namespace screen

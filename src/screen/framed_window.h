#pragma once

#include <cstdint>
#include <vector>

#include "pc/bios/text_screen.h"
#include "screen/screen_area.h"
#include "screen/text_window.h"

namespace screen {

enum class FrameStyle { kSingle, kDouble };

// A framed window with a shadow: opening saves what is under it (frame and
// shadow) and where the screen's cursor was, and draws it; its inside is a
// text window of its own, with its own cursor and colour, so the windows
// beneath keep theirs. Closing (or destruction) puts the cells and the
// cursor back. Windows opened over one another must be closed in reverse order.
class FramedWindow {
 public:
  FramedWindow(pc::bios::TextScreen& screen, const Area& frame, uint8_t attribute,
               FrameStyle style = FrameStyle::kDouble);
  ~FramedWindow();
  FramedWindow(const FramedWindow&) = delete;
  FramedWindow& operator=(const FramedWindow&) = delete;

  void Close();
  bool IsOpen() const { return open_; }
  const Area& frame() const { return frame_; }
  // The inside of the frame, in the window's attribute.
  TextWindow& inside() { return inside_; }

  // The shadow's attribute: dark grey on black over the characters beneath.
  static constexpr uint8_t kShadowAttribute = 0x08;

 private:
  void Save();
  void Draw(FrameStyle style);
  void DrawShadow();

  pc::bios::TextScreen& screen_;
  Area frame_;
  uint8_t attribute_;
  bool open_ = true;
  pc::bios::Rect saved_;  // frame and shadow, clipped to the screen (0-based)
  std::vector<pc::bios::Cell> under_;
  int savedCursorRow_ = 0;
  int savedCursorColumn_ = 0;
  TextWindow inside_;
};

}  // namespace screen

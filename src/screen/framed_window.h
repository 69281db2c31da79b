#pragma once

#include <cstdint>
#include <vector>

#include "pc/bios/text_screen.h"
#include "screen/local_screen.h"

namespace screen {

enum class FrameStyle { kSingle, kDouble };

// A framed window with a shadow: opening saves what is under it (frame and
// shadow), the cursor, the colour and the text window, draws it and makes
// its inside the text window; closing (or destruction) puts it all back.
// Windows opened over one another must be closed in reverse order.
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
  uint8_t savedAttribute_ = 0x07;
  pc::bios::Rect savedWindow_;
};

}  // namespace screen

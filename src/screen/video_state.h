#pragma once

#include <cstdint>

#include "pc/bios/text_screen.h"

namespace screen {

// The text mode and cursor size in force when the door started, so that a
// dying program can leave the screen as it found it.
struct VideoState {
  uint8_t mode = pc::bios::TextScreen::kTextMode;
  pc::bios::CursorShape cursorShape;
};

VideoState RecordVideoState(const pc::bios::TextScreen& screen);
// Sets the recorded mode again (which clears the screen) and the cursor size.
void RestoreVideoState(pc::bios::TextScreen& screen, const VideoState& state);

}  // namespace screen

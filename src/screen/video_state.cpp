/*
 * Reads the screen's video mode and cursor shape and later sets them again, the mode before the
 * shape.
 */
#include "screen/video_state.h"

namespace screen {

VideoState RecordVideoState(const pc::bios::TextScreen& screen) {
  return VideoState{screen.videoMode(), screen.cursorShape()};
}

void RestoreVideoState(pc::bios::TextScreen& screen, const VideoState& state) {
  screen.SetVideoMode(state.mode);
  screen.SetCursorShape(state.cursorShape);
}

}  // namespace screen

/*
 * Paints the common top of a menu screen in a fixed order and ends on blank lines, so the calling
 * menu can send its commands straight after.
 */
#include "queues/menu_frame.h"

#include "format/number_picture.h"
#include "screen/local_screen.h"
#include "term/palette.h"

namespace queues {

void StartMenuScreen(QueueFloor& floor, const StyledText& title) {
  term::Terminal& caller = floor.terminal();
  caller.ClearScreen();
  caller.localScreen().SetWindow(screen::kOutputWindow);
  floor.door.ShowBanner();
  caller.SendLine("");
  caller.SendLine(title.CenteredIn(floor.ansi(), 79));
  caller.SendLine("");
  StyledText time;
  // Whole minutes, rounded down: 119 seconds left is shown as 1.
  time.Add(term::BrightWhite(), "Door time remaining: ")
      .Add(term::LightGreen(), format::NumberText(floor.SecondsLeft() / 60))
      .Add(term::BrightWhite(), " minutes");
  caller.SendLine(time.CenteredIn(floor.ansi(), 79));
  caller.SendLine("");
  caller.SendLine("");
}

}  // namespace queues

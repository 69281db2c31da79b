/*
 * Shows a countdown that the caller can cut short, then closes the door unless the key was A. Each
 * pass redraws one line and waits about a second at most; some other key merely shortens its pass.
 */
#include "format/case_map.h"
#include "format/number_picture.h"
#include "run/door.h"
#include "term/palette.h"

namespace run {
namespace {

bool EndsCountdown(uint8_t key) {
  return key == 'A' || key == 'G' || key == 'H';
}

}  // namespace

void Door::GoodbyeCountdown() {
  term::Terminal& caller = terminal();
  // Decremented before it is shown, so the numbers run from 10 down to 0.
  int counter = 11;
  if (caller.AnsiEnabled) {
    const std::string& white = term::BrightWhite();
    const std::string& yellow = term::Yellow();
    caller.SendLine(white + "  Press <" + yellow + "G" + white + "> or <" + yellow + "H" + white +
                    "> to hang up now, <" + yellow + "A" + white + "> to abort back to door.");
  } else {
    caller.SendLine("  Press <G> or <H> to hang up now, <A> to abort back to door.");
  }
  uint8_t key = 0;
  do {
    // On a serial line a wait that times out returns whatever the shared key holds, so an old key
    // would count as a fresh answer.
    caller.sharedKey = 0;
    --counter;
    std::string number = format::NumberText(counter);
    caller.SendText(caller.AnsiEnabled ? term::BrightWhite() + "  Goodbye in " + term::Yellow() +
                                             number + term::BrightWhite() + " seconds.  \r"
                                       : "  Goodbye in " + number + " seconds.  \r");
    key = static_cast<uint8_t>(format::UpperChar(static_cast<char>(WaitOneSecondForKey())));
  } while (!EndsCountdown(key) && counter > 0);
  caller.SendLine("");
  if (key == 'A') {
    // ClosePort reads this flag, so a hang-up asked for earlier must not outlast the caller's
    // return.
    state_.HangUpOnClose = false;
    return;
  }
  CloseDoor(false);
}

}  // namespace run

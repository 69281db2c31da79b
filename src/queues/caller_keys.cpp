/*
 * Reads the caller's keys for pauses, questions and the paging of listings, from the line when a
 * port is attached and the run is not local, otherwise through the local console. ReadOneOf
 * repeats ReadOneKey until an accepted key comes; MorePrompt asks that way, and Pager calls it
 * when a page is full. Remote waits and reads share the terminal's sharedKey, which is cleared
 * before each wait.
 */
#include "queues/caller_keys.h"

#include <string>

#include "format/case_map.h"
#include "queues/styled_text.h"
#include "term/abort_reason.h"
#include "term/key_code.h"
#include "term/palette.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_port.h"

namespace queues {
namespace {

constexpr uint32_t kKeyTicks = 3276;  // 180 seconds
constexpr size_t kMorePromptLength = 49;
constexpr int kPageLines = 22;

bool Remote(QueueFloor& floor) {
  return !floor.terminal().LocalMode && floor.terminal().port() != nullptr;
}

// Clock ticks in whole seconds, as the line's timers count them (55 for 3).
uint32_t TicksFor(int seconds) {
  return static_cast<uint32_t>((seconds * 182 + 5) / 10);
}

}  // namespace

void WaitForAnyKey(QueueFloor& floor, int seconds) {
  term::Terminal& caller = floor.terminal();
  if (!Remote(floor)) {
    // The milliseconds must fit 16 bits: 60 seconds gives 60000, but 66 would wrap to 464.
    caller.PauseMs(static_cast<uint16_t>(seconds * 1000));
    return;
  }
  caller.sharedKey = 0;
  caller.port()->ReadByteTimed(TicksFor(seconds));
}

uint8_t ReadOneKey(QueueFloor& floor) {
  term::Terminal& caller = floor.terminal();
  if (!Remote(floor)) return caller.ReadLocalKey();
  // Cleared first so that a key left from an earlier wait is not returned as this answer.
  caller.sharedKey = 0;
  serial::SerialPort& port = *caller.port();
  std::optional<uint8_t> byte = port.ReadByteTimed(kKeyTicks);
  if (port.Reported(serial::kTimeOut)) floor.door.AbortDoor(term::kKeyboardInactivity);
  // When the wait hook ended the wait, the SysOp's key stands in sharedKey.
  if (byte) caller.sharedKey = *byte;
  return caller.sharedKey;
}

uint8_t ReadOneOf(QueueFloor& floor, std::string_view accepted) {
  for (;;) {
    uint8_t key = static_cast<uint8_t>(format::UpperChar(static_cast<char>(ReadOneKey(floor))));
    // `accepted` must hold capitals, since the key is upper-cased before the search; 0 stands for
    // no key.
    if (key != 0 && accepted.find(static_cast<char>(key)) != std::string_view::npos) return key;
  }
}

uint8_t MorePrompt(QueueFloor& floor) {
  using namespace term;
  StyledText prompt;
  prompt.Add(LightCyan(), "  MORE: ")
      .Add(BrightWhite(), "<")
      .Add(Yellow(), "S")
      .Add(BrightWhite(), ">")
      .Add(LightCyan(), "top, ")
      .Add(BrightWhite(), "<")
      .Add(Yellow(), "N")
      .Add(BrightWhite(), ">")
      .Add(LightCyan(), "onStop, ")
      .Add(BrightWhite(), "<")
      .Add(Yellow(), " ENTER ")
      .Add(BrightWhite(), ">")
      .Add(LightCyan(), " to continue?")
      .Add(BrightWhite(), "");
  floor.terminal().SendText(prompt.Render(floor.ansi()));
  uint8_t key = ReadOneOf(floor, "SN\r");
  floor.terminal().RestartInactivityTimer();
  // The blanks match the prompt's visible length; a change to its wording must change
  // kMorePromptLength too.
  floor.terminal().SendText("\r" + std::string(kMorePromptLength, ' ') + "\r");
  return key;
}

bool Pager::AfterLine() {
  if (counter_ > kPageLines) {
    counter_ = 1;
    uint8_t key = MorePrompt(floor_);
    if (key == 'S') return false;
    if (key == 'N') nonStop_ = true;
  }
  // After N the counter stays at 1, so the prompt does not come back for this Pager.
  if (!nonStop_) ++counter_;
  return true;
}

void SendPressAnyKey(QueueFloor& floor) {
  StyledText text;
  text.Plain("     ")
      .Add(term::BlinkingYellow(), "Press any key to continue....")
      .Add(term::BrightWhite(), "");
  floor.terminal().SendText(text.Render(floor.ansi()));
}

}  // namespace queues

/*
 * Draws the chat's top row afresh on each call, composing the text from the minutes given and
 * choosing the colour by video mode.
 */
#include "console/chat_status.h"

#include "format/number_picture.h"
#include "format/text.h"
#include "run/version.h"
#include "screen/local_screen.h"

namespace console {
namespace {

constexpr uint8_t kMonochromeMode = 7;
constexpr uint8_t kColourAttribute = 0x1E;      // yellow on blue
constexpr uint8_t kMonochromeAttribute = 0x70;  // black on light grey

}  // namespace

std::string ChatStatusText(uint32_t minutesLeft) {
  std::string minutes = format::NumberText(static_cast<int32_t>(minutesLeft));
  // Pieces of 20, 40 and 20 columns make up an 80-column row; the fixed words of the last take 16,
  // leaving four digits for the minutes.
  return " ALT/F3 - Quit Chat " + format::CenterText(run::TitleText(), 40) +
         format::PadLeft("Time Left " + minutes + " min. ", 20);
}

uint8_t ChatStatusAttribute(const pc::bios::TextScreen& screen) {
  return screen.videoMode() == kMonochromeMode ? kMonochromeAttribute : kColourAttribute;
}

void DrawChatStatus(pc::bios::TextScreen& screen, uint32_t minutesLeft) {
  screen::WriteAt(screen, 1, 1, ChatStatusText(minutesLeft), ChatStatusAttribute(screen));
}

}  // namespace console

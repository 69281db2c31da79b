#pragma once

#include <cstdint>
#include <string>

#include "pc/bios/text_screen.h"

namespace console {

// The chat's status line on row 1: the leave key, the title, the minutes left.
std::string ChatStatusText(uint32_t minutesLeft);
// Yellow on blue; black on light grey on a monochrome screen.
uint8_t ChatStatusAttribute(const pc::bios::TextScreen& screen);
void DrawChatStatus(pc::bios::TextScreen& screen, uint32_t minutesLeft);

}  // namespace console

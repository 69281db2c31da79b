#pragma once

#include "pc/bios/text_screen.h"

namespace pc {

// The local screen while a child program runs. What the child writes to the
// DOS console goes at the cursor, as teletype output, and scrolls in the
// rows above the bottom one: the bottom row is the running program's status
// line, never the child's. When the child has ended, the screen is put back
// as the program that ran it left it, so that it goes on drawing on a
// screen of its own.
class ChildConsole {
 public:
  static constexpr int kChildRows = bios::TextScreen::kRows - 1;

  explicit ChildConsole(bios::TextScreen& screen);
  ~ChildConsole();
  ChildConsole(const ChildConsole&) = delete;
  ChildConsole& operator=(const ChildConsole&) = delete;

 private:
  bios::TextScreen& screen_;
  bios::TextScreen saved_;
};

}  // namespace pc

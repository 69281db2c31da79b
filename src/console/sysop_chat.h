#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/sysop_console.h"
#include "console/word_wrap.h"
#include "screen/terminal_window.h"

namespace console {

// F3: the split chat between the SysOp and the caller. Returns when the SysOp
// leaves it (Alt-F3, Alt-X) or when it cannot be set up; a chat that opened
// leaves Enter in the shared key, so the read it interrupted shows its prompt
// again.
void SysOpChat(SysOpConsole& context);

// The chat while its window is open.
class ChatSession {
 public:
  ChatSession(SysOpConsole& context, screen::TerminalWindow& window);
  void Greet();
  // Runs the window until the SysOp leaves.
  void Run();

  void OnSysOpChar(uint8_t character);
  void OnCallerChar(uint8_t character);

 private:
  void RedrawStatus();
  void SendToCaller(uint8_t byte);
  void Capture();
  void ShowNotice(std::string_view text);
  uint32_t MinutesLeft() const;

  SysOpConsole& context_;
  screen::TerminalWindow& window_;
  WordWrap sysOp_;
  WordWrap caller_;
  bool callerEnter_ = false;  // the caller's last byte was CR
};

}  // namespace console

#include "console/sysop_console.h"

#include "console/sysop_chat.h"
#include "console/sysop_help.h"

namespace console {

template <typename Window>
void SysOpConsole::Open(Window window) {
  if (busy_) return;
  busy_ = true;
  // The run may end inside (carrier loss); nothing is left to reset then.
  struct Done {
    bool& busy;
    ~Done() { busy = false; }
  } done{busy_};
  window(*this);
}

void SysOpConsole::SysOpHelp() {
  Open(ShowSysOpHelp);
}

void SysOpConsole::SysOpChat() {
  Open(console::SysOpChat);
}

}  // namespace console

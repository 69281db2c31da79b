#include "console/sysop_console.h"

#include <memory>

#include "console/console_context.h"
#include "console/sysop_chat.h"
#include "console/sysop_help.h"

namespace console {
namespace {

class SysOpConsole {
 public:
  explicit SysOpConsole(run::Door& door)
      : context_{door.machine(), door.state(), [&door] { door.DrawCallerStatus(); }} {}

  bool busy() const { return busy_; }

  template <typename Window>
  void Open(Window window) {
    if (busy_) return;
    busy_ = true;
    // The run may end inside (carrier loss); nothing is left to reset then.
    struct Done {
      bool& busy;
      ~Done() { busy = false; }
    } done{busy_};
    window(context_);
  }

 private:
  ConsoleContext context_;
  bool busy_ = false;
};

}  // namespace

run::ConsoleCommands ConsoleCommandsFor(run::Door& door) {
  auto console = std::make_shared<SysOpConsole>(door);
  run::ConsoleCommands commands;
  commands.sysOpHelp = [console] { console->Open(ShowSysOpHelp); };
  commands.sysOpChat = [console] { console->Open(SysOpChat); };
  commands.busy = [console] { return console->busy(); };
  return commands;
}

}  // namespace console

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/key_stroke.h"
#include "pc/machine.h"

namespace sim {

using Keys = std::vector<pc::bios::KeyStroke>;

// The keys a US keyboard makes for the text ("\r" is Enter, "\x1b" Esc, "\b" Backspace).
Keys Typed(std::string_view text);
// One extended key: Key(pc::bios::FunctionKey(1)), Key(ExtendedKey(scan::kLeft)).
inline Keys Key(pc::bios::KeyStroke key) {
  return Keys{key};
}

// The SysOp at the node's keyboard of a simulated machine: a script of
// steps, each waiting for its moment after the one before it, then typing
// its keys into the BIOS buffer, as fast as the buffer takes them.
class ScriptedConsole {
 public:
  explicit ScriptedConsole(pc::Machine& machine);

  // Types once the virtual clock has moved this far since the previous step.
  ScriptedConsole& AfterSeconds(double seconds, Keys keys);
  // Types once the local screen shows the text (in one row).
  ScriptedConsole& WhenShown(std::string text, Keys keys);
  // Types right after the previous step.
  ScriptedConsole& Then(Keys keys) { return AfterSeconds(0, std::move(keys)); }

  // Every step has typed and the buffer took every key.
  bool Finished() const;

 private:
  struct Step {
    uint64_t afterTicks = 0;
    std::string shown;
    Keys keys;
  };
  struct Script {
    pc::Machine* machine = nullptr;
    std::vector<Step> steps;
    size_t next = 0;
    uint64_t ticksSinceStep = 0;
    Keys typing;  // keys of fired steps the buffer has not taken yet
    void Run();
  };
  std::shared_ptr<Script> script_;
};

}  // namespace sim

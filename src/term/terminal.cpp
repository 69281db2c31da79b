/*
 * Manages the lifetime of the local ANSI interpreter and supplies key folding and the inactivity
 * deadline, which is measured on the machine's clock.
 */
#include "term/terminal.h"

#include "format/case_map.h"
#include "pc/machine.h"
#include "screen/ansi_interpreter.h"

namespace term {

namespace {

constexpr int32_t kInactivityLimitSeconds = 180;

}  // namespace

Terminal::Terminal(pc::Machine& machine, DoorControl& door)
    : machine_(machine), door_(door), local_(machine.screen()) {}

Terminal::~Terminal() = default;

int Terminal::CreateLocalInterpreter() {
  int error = 0;
  interpreter_ = screen::AnsiInterpreter::Create(error);
  // Create may fail without giving an error number; out of memory is returned then, because 0
  // would claim that the interpreter exists.
  return interpreter_ ? 0 : (error != 0 ? error : screen::kToolkitNoMemory);
}

void Terminal::DisposeLocalInterpreter() {
  interpreter_.reset();
}

void Terminal::RestartInactivityTimer() {
  InactivityTimer.StartSeconds(Now(), kInactivityLimitSeconds);
}

uint8_t Terminal::UpperKey(uint8_t key) const {
  return static_cast<uint8_t>(format::UpperChar(static_cast<char>(key)));
}

uint32_t Terminal::Now() const {
  return machine_.clock().Ticks();
}

}  // namespace term

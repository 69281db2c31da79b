/*
 * Drives the local keyboard from a queue of steps. The builder methods append steps, and the
 * machine's simulation step calls Script::Run, which moves the keys of due steps into typing and
 * from there into the BIOS buffer. Console and simulation step share one Script.
 */
#include "scripted_console.h"

#include "screen_snapshot.h"
#include "tick_rate.h"

namespace sim {

Keys Typed(std::string_view text) {
  Keys keys;
  for (char c : text) keys.push_back(pc::bios::StrokeForCharacter(static_cast<uint8_t>(c)));
  return keys;
}

ScriptedConsole::ScriptedConsole(pc::Machine& machine) : script_(std::make_shared<Script>()) {
  script_->machine = &machine;
  // The step keeps the script alive, so the console may go before the machine does.
  std::shared_ptr<Script> script = script_;
  machine.AddSimulationStep([script] { script->Run(); });
}

ScriptedConsole& ScriptedConsole::AfterSeconds(double seconds, Keys keys) {
  script_->steps.push_back(Step{TicksIn(seconds), "", std::move(keys)});
  return *this;
}

ScriptedConsole& ScriptedConsole::WhenShown(std::string text, Keys keys) {
  script_->steps.push_back(Step{0, std::move(text), std::move(keys)});
  return *this;
}

bool ScriptedConsole::Finished() const {
  return script_->next == script_->steps.size() && script_->typing.empty();
}

void ScriptedConsole::Script::Run() {
  pc::bios::Keyboard& keyboard = machine->keyboard();
  while (next < steps.size()) {
    const Step& step = steps[next];
    // A fired step leaves its pass with the counter at 1, so a wait of 18 ticks fires 18 passes
    // later. Steps with no wait fire in the same pass.
    if (ticksSinceStep < step.afterTicks) break;
    if (!step.shown.empty() && !ScreenSnapshot(machine->screen()).Contains(step.shown)) break;
    typing.insert(typing.end(), step.keys.begin(), step.keys.end());
    ++next;
    ticksSinceStep = 0;
  }
  ++ticksSinceStep;
  size_t taken = 0;
  while (taken < typing.size() && keyboard.Push(typing[taken])) ++taken;
  // Keys the full buffer refused stay in front for the next pass, which keeps their order.
  typing.erase(typing.begin(), typing.begin() + static_cast<long>(taken));
}

}  // namespace sim

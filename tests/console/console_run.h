#pragma once

#include <optional>
#include <string>

#include "console/sysop_console.h"
#include "door_fixture.h"
#include "pc/bios/key_stroke.h"
#include "queues/queue_floor.h"
#include "scripted_caller.h"
#include "scripted_console.h"

namespace console::testing {

inline const pc::bios::KeyStroke kF1 = pc::bios::FunctionKey(1);
inline const pc::bios::KeyStroke kF3 = pc::bios::FunctionKey(3);
inline const pc::bios::KeyStroke kAltF3 = pc::bios::FunctionKey(3, pc::bios::Modifier::kAlt);
inline const pc::bios::KeyStroke kAltX = pc::bios::AltKey('x');
inline const pc::bios::KeyStroke kAltS = pc::bios::AltKey('s');
inline const std::string kGreeting =
    "\x0c"
    "Excuse me JOHN, but the SysOp needs to chat with you....\r\n\r\n\r\n";

inline mkbbs::BbsOptions RemoteCaller(bool ansi = false) {
  mkbbs::BbsOptions options;
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = ansi;
  return options;
}

// The door with the SysOp console's floor, a remote caller on COM1 and the
// SysOp at the node's keyboard.
struct ConsoleRun {
  explicit ConsoleRun(mkbbs::BbsOptions options = RemoteCaller(), sim::SimOptions sim = {})
      : bbs(std::move(options), std::move(sim)), caller(bbs.machine()), sysOp(bbs.machine()) {
    bbs.upper.floors = [this](run::DoorState& state, pc::Machine& machine,
                              run::DoorServices& door) {
      run::Floors floors;
      if (withQueues) floors.queues = std::make_unique<queues::QueueFloor>(state, machine, door);
      floors.console = std::make_unique<SysOpConsole>(state, machine, door);
      return floors;
    };
  }

  // Keeps the local screen as it last was while the chat's window was up.
  void KeepChatScreen() {
    bbs.machine().AddSimulationStep([this] {
      sim::ScreenSnapshot now = bbs.Screen();
      if (now.Row(1).starts_with(" ALT/F3 - Quit Chat ")) chatScreen.emplace(now);
    });
  }
  // What the caller received after the greeting, to the next form feed.
  std::string ChatBytes() const {
    const std::string& all = caller.received();
    size_t start = all.find(kGreeting);
    if (start == std::string::npos) return "<no greeting>";
    start += kGreeting.size();
    return all.substr(start, all.find('\x0c', start) - start);
  }

  // The main menu's D, U and V reach the queue floor.
  bool withQueues = false;
  run::testing::DoorFixture bbs;
  sim::ScriptedCaller caller;
  sim::ScriptedConsole sysOp;
  std::optional<sim::ScreenSnapshot> chatScreen;
};

}  // namespace console::testing

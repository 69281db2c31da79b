// The program: builds the machine, then the door's run with its upper floors.
//
// The floors above the run are wired one way (run/floor_commands.h): each is a
// class built with the door's DoorState, the machine and the run's
// DoorServices, implementing the entry points the run calls; the factory
// below is what the Door calls in its constructor to build them.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/sysop_console.h"
#include "errors/door_program.h"
#include "pc/machine.h"
#include "pc/machine_file.h"
#include "queues/queue_floor.h"
#include "run/command_line.h"
#include "run/help_and_version.h"
#include "run/run_door.h"
#include "transfer/transfer_sequence.h"

int main(int argc, char** argv) {
  if (run::AnswerHelpOrVersion(argc, argv)) return 0;
  // A machine file that is wrong, or names what the host cannot give (a
  // drive root, a line), stops the program before the door starts.
  std::optional<pc::Machine> built;
  try {
    pc::MachineSetup setup;
    setup.config = pc::LoadMachineConfigFromEnvironment();
    setup.arguments.assign(argv + 1, argv + argc);
    setup.executablePath = argv[0];
    setup.dropFileDirectory = run::DropFileDirectoryBeforeStart;
    built.emplace(std::move(setup));
  } catch (const pc::MachineFileError& error) {
    std::fprintf(stderr, "tandrel: %s\n", error.what());
    return 1;
  }
  pc::Machine& machine = *built;
  run::UpperFloors upper;
  upper.floors = [](run::DoorState& state, pc::Machine& machine, run::DoorServices& door) {
    run::Floors floors;
    floors.queues = std::make_unique<queues::QueueFloor>(state, machine, door);
    floors.transfer = std::make_unique<transfer::TransferSequence>(state, machine, door);
    floors.console = std::make_unique<console::SysOpConsole>(state, machine, door);
    return floors;
  };
  return errors::RunDoorProgram(machine, std::move(upper));
}

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/sysop_console.h"
#include "errors/door_program.h"
#include "pc/machine.h"
#include "pc/machine_file.h"
#include "queues/menu_commands.h"
#include "run/command_line.h"
#include "run/help_and_version.h"
#include "run/run_door.h"
#include "transfer/transfer_floor.h"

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
  upper.menuCommands = [](run::Door& door) {
    return transfer::WithTransfer(queues::MenuCommandsFor(door), door);
  };
  upper.consoleCommands = console::ConsoleCommandsFor;
  return errors::RunDoorProgram(machine, std::move(upper));
}

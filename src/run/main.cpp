/*
 * Sets up the emulated PC from the host's settings and arguments and runs the door on it; the
 * value errors::RunProgram returns is the exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "console/sysop_console.h"
#include "errors/run_program.h"
#include "errors/runtime_error_reporter.h"
#include "pc/machine.h"
#include "pc/machine_file.h"
#include "run/run_door.h"

int main(int argc, char** argv) {
  pc::MachineSetup setup;
  try {
    // This comes before the machine exists, so a bad file is reported on the host's stderr.
    setup.config = pc::LoadMachineConfigFromEnvironment();
  } catch (const pc::MachineFileError& error) {
    std::fprintf(stderr, "tandrel: %s\n", error.what());
    return 1;
  }
  setup.arguments.assign(argv + 1, argv + argc);
  setup.executablePath = argv[0];
  pc::Machine machine(std::move(setup));
  run::UpperFloors upper;
  upper.installErrorReporter = [&machine] { errors::InstallRuntimeErrorReporter(machine); };
  upper.consoleCommands = console::ConsoleCommandsFor;
  return errors::RunProgram(machine, [&] { run::RunDoor(machine, upper); });
}

/*
 * Sets the error reporter's installer in its own copy of upper, then has RunProgram run the door
 * and return its exit code.
 */
#include "errors/door_program.h"

#include "errors/run_program.h"
#include "errors/runtime_error_reporter.h"

namespace errors {

int RunDoorProgram(pc::Machine& machine, run::UpperFloors upper) {
  upper.installErrorReporter = [&machine] { InstallRuntimeErrorReporter(machine); };
  return RunProgram(machine, [&] { run::RunDoor(machine, upper); });
}

}  // namespace errors

#include "errors/run_program.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "pc/fatal_signals.h"
#include "pc/program_end.h"
#include "pc/runtime_failure.h"

namespace errors {
namespace {

constexpr uint16_t kRangeCheckError = 201;
constexpr uint16_t kHeapOverflowError = 203;
// Any other failure: a number of the class the report calls unknown.
constexpr uint16_t kUnknownFailureError = 255;

void RecordRuntimeError(pc::Machine& machine, uint16_t number, uint32_t address) {
  // The first failure is the cause; what fails after it is only a consequence.
  if (machine.runtimeError) return;
  machine.runtimeError = pc::RuntimeError{number, address};
  machine.exitCode = number;
}

// Runs one part of the program's end or its whole run; every way it can end
// becomes the exit code or a runtime error. The address of a failure the
// standard library throws is lost with the unwinding: it is reported as 0.
void RunGuarded(pc::Machine& machine, const std::function<void()>& part) {
  try {
    part();
  } catch (const pc::ProgramTerminated& terminated) {
    machine.exitCode = terminated.exitCode;
  } catch (const pc::RuntimeFailure& failure) {
    RecordRuntimeError(machine, failure.number, failure.address);
  } catch (const std::bad_alloc&) {
    RecordRuntimeError(machine, kHeapOverflowError, 0);
  } catch (const std::out_of_range&) {
    RecordRuntimeError(machine, kRangeCheckError, 0);
  } catch (const std::exception&) {
    // Anything else the library throws. What is not even an exception ends in
    // std::terminate, and so in the fatal-signal report.
    RecordRuntimeError(machine, kUnknownFailureError, 0);
  }
}

}  // namespace

int RunProgram(pc::Machine& machine, const std::function<void()>& program) {
  pc::FatalSignalGuard fatalSignals(machine, {});
  RunGuarded(machine, program);
  // A failing exit procedure does not keep the ones after it from running.
  while (!machine.exitProcedures().Empty()) {
    RunGuarded(machine, [&machine] { machine.exitProcedures().RunAll(); });
  }
  if (machine.runtimeError) {
    pc::SignalSafeWriteRuntimeMessage(*machine.runtimeError);
    machine.exitCode = machine.runtimeError->number;
  }
  return machine.exitCode;
}

}  // namespace errors

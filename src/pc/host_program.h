#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/clock_interface.h"

namespace pc {

class IdleParticipant;

// A host program that runs beside the machine rather than in its place: it
// gets no terminal and no line (its standard streams are /dev/null), runs in
// a process group of its own, and is never handed to a shell. The machine
// goes on idling meanwhile.
class HostProgram {
 public:
  // Starts program (a host path) with argv[1..] = arguments and the door's
  // own environment.
  HostProgram(const std::string& program, const std::vector<std::string>& arguments);
  // Kills what is still running of it (its whole group) and reaps it.
  ~HostProgram();
  HostProgram(const HostProgram&) = delete;
  HostProgram& operator=(const HostProgram&) = delete;

  // errno of a program that could not be started; 0 when it ran.
  int startError() const;
  // True once it has ended (it is reaped then); never blocks.
  bool Ended();
  // Once Ended: the exit code it gave (-1 when it gave none), or the signal
  // that ended it (0 when none did).
  int exitCode() const;
  int endingSignal() const;
  // Ends its group by SIGKILL and reaps it.
  void Kill();

  // A virtual clock's tick takes no host time, but the program's run does:
  // there this waits for the program's end up to a tick's worth of host
  // time, so that a limit counted in ticks means the same on either clock.
  // On the host clock it returns at once (the idle pass waits).
  void PaceTo(const Clock& clock);

  // Given to the machine while the program runs, it ends the idle wait as
  // soon as the program ends.
  IdleParticipant* idleParticipant();

 private:
  class Process;
  std::unique_ptr<Process> process_;
};

}  // namespace pc

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class ChildLineRelay;

// A host program run as a DOS program's child, and how it ended.
struct HostChildSetup {
  std::string program;                   // host path of the executable
  std::vector<std::string> arguments;    // argv[1..]
  std::string directory;                 // its working directory
  std::vector<std::string> environment;  // NAME=VALUE
  int lineDescriptor = -1;               // standard input and output; -1: /dev/null
  // The caller's line through a relay, in place of lineDescriptor: the wait
  // keeps it moving, and the caller going away ends the child.
  ChildLineRelay* lineRelay = nullptr;
  // Gets what the child writes on its standard error (the DOS console).
  std::function<void(std::string_view)> consoleOutput;
  // After a forwarded ending signal, how long the child has to end before SIGKILL.
  int killGraceMilliseconds = 2000;
  // After the caller has gone, how long the child has to end by itself
  // before its group is hung up (and, the kill grace later, killed).
  int hangUpGraceMilliseconds = 3000;
};

struct HostChildResult {
  int startError = 0;       // errno of a child that could not be started; 0: it ran
  int waitStatus = 0;       // as waitpid gives it
  int forwardedSignal = 0;  // SIGHUP, SIGTERM or SIGINT passed on to the child, or 0
  bool callerGone = false;  // the caller's line went while the child ran
};

// Runs the child in a process group of its own and sleeps in the kernel
// until it ends, taking in its console output and relaying its line
// meanwhile. SIGHUP, SIGTERM and SIGINT that reach the door while it runs go
// to the child's group; once the child is gone (at most the grace time
// later, then by SIGKILL) the door's own handling of signals is back in
// place and the signal is left for the caller to raise again. A signal the
// door ignores is not passed on, and stays ignored in the child. When the
// caller goes, the group is hung up after the hang-up grace and killed after
// the kill grace. Should the door itself die meanwhile, the group is hung up
// and killed all the same (ChildGroupGuard).
HostChildResult RunHostChild(const HostChildSetup& setup);

// The child's end as DOS reports it (INT 21h 4Dh): the exit code in the low
// byte; a child ended by a signal as by Ctrl-C (kind 1, an ending signal) or
// by a critical error (kind 2), the signal's number in the low byte.
uint16_t DosReturnCodeOf(int waitStatus);

}  // namespace pc

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A host program run as a DOS program's child, and how it ended.
struct HostChildSetup {
  std::string program;                   // host path of the executable
  std::vector<std::string> arguments;    // argv[1..]
  std::string directory;                 // its working directory
  std::vector<std::string> environment;  // NAME=VALUE
  int lineDescriptor = -1;               // standard input and output; -1: /dev/null
  // Gets what the child writes on its standard error (the DOS console).
  std::function<void(std::string_view)> consoleOutput;
  // After a forwarded ending signal, how long the child has to end before SIGKILL.
  int killGraceMilliseconds = 2000;
};

struct HostChildResult {
  int startError = 0;       // errno of a child that could not be started; 0: it ran
  int waitStatus = 0;       // as waitpid gives it
  int forwardedSignal = 0;  // SIGHUP, SIGTERM or SIGINT passed on to the child, or 0
};

// Runs the child in a process group of its own and sleeps in the kernel
// until it ends, taking in its console output meanwhile. SIGHUP, SIGTERM and
// SIGINT that reach the door while it runs go to the child's group; once the
// child is gone (at most the grace time later, then by SIGKILL) the door's
// own handling of signals is back in place and the signal is left for the
// caller to raise again.
HostChildResult RunHostChild(const HostChildSetup& setup);

// The child's end as DOS reports it (INT 21h 4Dh): the exit code in the low
// byte; a child ended by a signal as by Ctrl-C (kind 1, an ending signal) or
// by a critical error (kind 2), the signal's number in the low byte.
uint16_t DosReturnCodeOf(int waitStatus);

}  // namespace pc

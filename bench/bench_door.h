#pragma once

// What the benchmarks that run the real door share: its child process (and,
// from pty_caller.h, the caller's end of a pseudo-terminal).

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "mkbbs/bbs_generator.h"
#include "pty_caller.h"

namespace bench {

// Starts the real door on a generated tree, its standard streams on
// /dev/null, in a session of its own. Returns its process id.
inline pid_t StartDoor(const mkbbs::BbsTree& tree) {
  std::string machineVariable = "TANDREL_MACHINE=" + tree.machineFile.string();
  std::string arguments = tree.DoorArguments();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setsid();
    putenv(machineVariable.data());
    execl(TANDREL_BINARY, TANDREL_BINARY, arguments.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

}  // namespace bench

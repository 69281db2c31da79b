/*
 * Gets a process's pidfd by raw system call; failure there also yields -1.
 */
#include "pc/process_descriptor.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace pc {

int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace pc

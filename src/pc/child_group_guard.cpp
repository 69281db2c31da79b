#include "pc/child_group_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace pc {
namespace {

constexpr int kGuardedSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

// The guard must hold nothing of the door's: a copy of the caller's line
// would keep the line up after the door hung it up.
void CloseEverythingBut(int keep) {
#ifdef SYS_close_range
  if (keep > 0 && syscall(SYS_close_range, 0u, static_cast<unsigned>(keep - 1), 0u) == 0 &&
      syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0u, 0u) == 0) {
    return;
  }
#endif
  rlimit limit{};
  int last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                 ? static_cast<int>(limit.rlim_cur)
                 : 65536;
  for (int fd = 0; fd < last; ++fd) {
    if (fd != keep) close(fd);
  }
}

void SleepMilliseconds(int milliseconds) {
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Only async-signal-safe calls: the guard is a copy of the door made by fork.
[[noreturn]] void GuardGroup(pid_t group, int lifeline) {
  // The signals the door passes on to the group reach the guard too; they are
  // for the programs, not for it.
  for (int guarded : kGuardedSignals) signal(guarded, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (setpgid(0, group) != 0) _exit(0);  // the group is gone already
  CloseEverythingBut(lifeline);
  // Nothing is ever written: the read ends when the door is gone, or the
  // door ends the guard itself.
  char byte;
  while (read(lifeline, &byte, 1) != 0) {
  }
  kill(-group, SIGHUP);
  SleepMilliseconds(ChildGroupGuard::kHangUpGraceMilliseconds);
  kill(-group, SIGKILL);  // the guard is one of the group
  _exit(0);
}

}  // namespace

ChildGroupGuard::ChildGroupGuard(pid_t group) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // No handler of the door's may run in the copy before it ignores the signals.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &previous);
  pid_ = fork();
  if (pid_ == 0) GuardGroup(group, fds[0]);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  close(fds[0]);
  if (pid_ < 0) {
    close(fds[1]);
    return;
  }
  lifeline_ = fds[1];
}

ChildGroupGuard::~ChildGroupGuard() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  close(lifeline_);
  int status;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace pc

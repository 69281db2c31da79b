#pragma once

#include <sys/types.h>

namespace pc {

// A small process that outlives the door by a moment: it joins a child's
// process group and, should the door die without ending that group (kill -9,
// a crash that skips every cleanup), hangs the group up and then kills it, so
// that no program the door started goes on alone. The door keeps the only
// write end of a pipe to it; the door's death is that pipe's end of file.
class ChildGroupGuard {
 public:
  // How long the group has after the hang-up before it is killed.
  static constexpr int kHangUpGraceMilliseconds = 2000;

  // Starts the guard for the group `group`; without one (fork failed) the
  // door goes on unguarded.
  explicit ChildGroupGuard(pid_t group);
  // The door is still there: the guard ends without touching the group.
  ~ChildGroupGuard();
  ChildGroupGuard(const ChildGroupGuard&) = delete;
  ChildGroupGuard& operator=(const ChildGroupGuard&) = delete;

  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int lifeline_ = -1;  // the write end; closed by the kernel when the door dies
};

}  // namespace pc

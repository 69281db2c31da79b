/*
 * Forks a child that takes an fcntl lock, since such locks never conflict within one process. The
 * child reports over one pipe whether it got the lock, then waits on the other until the parent
 * closes it.
 */
#include "locking_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sim {

LockingProcess::LockingProcess(const std::string& hostPath, off_t start, off_t length, Kind kind) {
  if (pipe(ready_) != 0 || pipe(release_) != 0) return;
  pid_ = fork();
  if (pid_ == 0) RunChild(hostPath, start, length, kind);
  // With this copy closed, a child that dies before answering gives end of file here, not an
  // endless wait.
  close(ready_[1]);
  close(release_[0]);
  char answer = 0;
  locked_ = read(ready_[0], &answer, 1) == 1 && answer == 'L';
  close(ready_[0]);
}

LockingProcess::~LockingProcess() {
  Release();
}

void LockingProcess::Release() {
  if (pid_ <= 0) return;
  close(release_[1]);
  int status = 0;
  // The kernel drops the lock when the child ends, so waiting for that makes sure it is gone.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void LockingProcess::RunChild(const std::string& hostPath, off_t start, off_t length, Kind kind) {
  close(ready_[0]);
  // Its own open write end would keep the child from ever seeing end of file.
  close(release_[1]);
  int descriptor = open(hostPath.c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = kind == Kind::kWrite ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  // F_SETLK does not wait: a region locked elsewhere gives F at once.
  char answer = descriptor >= 0 && fcntl(descriptor, F_SETLK, &lock) == 0 ? 'L' : 'F';
  if (write(ready_[1], &answer, 1) != 1) _exit(1);
  char ignored;
  while (read(release_[0], &ignored, 1) > 0) {
  }
  // Skips the exit handlers and buffered output copied from the parent.
  _exit(0);
}

}  // namespace sim

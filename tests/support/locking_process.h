#pragma once

#include <sys/types.h>

#include <string>

namespace sim {

// A second process (another BBS node) holding an fcntl lock on a region of a
// host file until it is told to let go. A length of 0 locks to the end.
class LockingProcess {
 public:
  enum class Kind { kRead, kWrite };

  LockingProcess(const std::string& hostPath, off_t start, off_t length, Kind kind = Kind::kWrite);
  ~LockingProcess();
  LockingProcess(const LockingProcess&) = delete;
  LockingProcess& operator=(const LockingProcess&) = delete;

  // Whether the lock was taken (false when the child could not take it).
  bool locked() const { return locked_; }
  // Whether the other process still runs and holds its lock.
  bool held() const { return pid_ > 0; }
  // Returns once the other process has ended and its lock is gone.
  void Release();

 private:
  [[noreturn]] void RunChild(const std::string& hostPath, off_t start, off_t length, Kind kind);

  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

}  // namespace sim

#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace bbs_test {

// Another process (a BBS node) holding a write lock on a region of a host
// file until told to let go.
class LockHolder {
 public:
  LockHolder(const std::filesystem::path& file, off_t start, off_t length) {
    int locked[2], release[2];
    if (pipe(locked) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
    child_ = fork();
    if (child_ == 0) {
      close(locked[0]);
      close(release[1]);
      int fd = open(file.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = start;
      lock.l_len = length;
      char ok = (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) ? 1 : 0;
      (void)!write(locked[1], &ok, 1);
      char ignored;
      (void)!read(release[0], &ignored, 1);
      _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    releaseFd_ = release[1];
    char ok = 0;
    if (read(locked[0], &ok, 1) != 1 || ok != 1) throw std::runtime_error("lock not taken");
    close(locked[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Returns once the other process has ended and its lock is gone.
  void Release() {
    if (child_ <= 0) return;
    close(releaseFd_);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  bool held() const { return child_ > 0; }

 private:
  pid_t child_ = -1;
  int releaseFd_ = -1;
};

}  // namespace bbs_test

/*
 * Carries the errno of a failed exec from child to parent; an interrupted read is retried.
 */
#include "pc/exec_report.h"

#include <unistd.h>

#include <cerrno>

namespace pc {

void ReportExecFailure(int reportWrite) {
  // Saved first, since write may change errno.
  int error = errno;
  [[maybe_unused]] ssize_t ignored = write(reportWrite, &error, sizeof error);
  _exit(127);
}

int ExecFailureFrom(int reportRead) {
  int error = 0;
  ssize_t got;
  do {
    got = read(reportRead, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace pc

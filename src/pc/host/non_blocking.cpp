/*
 * Adds O_NONBLOCK to the status flags a descriptor already has; failing to set close-on-exec
 * afterwards does not change the result.
 */
#include "pc/host/non_blocking.h"

#include <fcntl.h>

namespace pc::host {

bool MakeNonBlocking(int fd, CloseOnExec closeOnExec) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  if (closeOnExec == CloseOnExec::kNo) return true;
  int fdFlags = fcntl(fd, F_GETFD);
  if (fdFlags >= 0) fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC);
  return true;
}

}  // namespace pc::host

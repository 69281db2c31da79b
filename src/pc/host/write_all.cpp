/*
 * Loops over write, moving past what each call took, until nothing is left; a size of zero
 * succeeds without a call.
 */
#include "pc/host/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace pc::host {

bool WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace pc::host

/*
 * Writes a text piece by piece as the line takes it, until it is all out, two seconds have passed
 * or a write fails for good.
 */
#include "hslink/caller_notice.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace hslink {
namespace {

constexpr auto kRoomWait = std::chrono::seconds(2);

}  // namespace

void TellCaller(int lineFd, std::string_view text) {
  auto deadline = std::chrono::steady_clock::now() + kRoomWait;
  while (!text.empty() && std::chrono::steady_clock::now() < deadline) {
    ssize_t n = write(lineFd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    } else {
      // The short wait lets the loop check its deadline while the line stays full.
      pollfd room{lineFd, POLLOUT, 0};
      poll(&room, 1, 100);
    }
  }
}

}  // namespace hslink

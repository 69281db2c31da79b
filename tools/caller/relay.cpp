#include "caller/relay.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "caller/screen_translation.h"
#include "pc/host/write_all.h"

namespace caller {
namespace {

using pc::host::WriteAll;

}  // namespace

RelayEnd Relay(int keyboardFd, int screenFd, int lineFd, bool translate,
               const TransferHandler& answer) {
  ZmodemStartWatch watch;
  // Shows the door's bytes; a ZMODEM session among them goes to `answer`,
  // and what the session left unread is taken as just come in.
  auto takeLineBytes = [&](std::string bytes) {
    while (!bytes.empty()) {
      ZmodemStartFound start = answer ? watch.Scan(bytes) : ZmodemStartFound{};
      std::string_view part = bytes;
      if (start.kind != ZmodemStart::kNone) part = part.substr(0, start.before);
      std::string shown = translate ? TranslateForScreen(part) : std::string(part);
      if (!WriteAll(screenFd, shown.data(), shown.size())) return false;
      if (start.kind == ZmodemStart::kNone) return true;
      bytes = answer(start.kind, lineFd);
      watch.Reset();
    }
    return true;
  };
  bool keyboardOpen = true;
  char buffer[4096];
  while (true) {
    pollfd fds[2] = {{lineFd, POLLIN, 0}, {keyboardOpen ? keyboardFd : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return RelayEnd::kError;
    }
    if (fds[0].revents != 0) {
      // A pseudo-terminal whose door went away reads EIO; a socket reads 0.
      ssize_t n = read(lineFd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return RelayEnd::kLineClosed;
      if (!takeLineBytes(std::string(buffer, static_cast<size_t>(n)))) return RelayEnd::kError;
    }
    if (fds[1].revents != 0) {
      ssize_t n = read(keyboardFd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        keyboardOpen = false;
        continue;
      }
      const char* hangUp = static_cast<const char*>(std::memchr(buffer, kHangUpKey, n));
      size_t keys = hangUp != nullptr ? static_cast<size_t>(hangUp - buffer) : n;
      if (!WriteAll(lineFd, buffer, keys)) return RelayEnd::kLineClosed;
      if (hangUp != nullptr) return RelayEnd::kHungUp;
    }
  }
}

}  // namespace caller

/*
 * Joins a LineBinding to a Unix socket pair. The near end feeds stream_, which Receive reads and
 * output goes through; Send and TakeArrived work the far end.
 */
#include "socket_line.h"

#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace sim {

SocketLine::SocketLine() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) throw std::runtime_error("socketpair");
  pc::host::MakeNonBlocking(ends[0]);
  // TakeArrived reads until recv has nothing more, which would hang on a blocking socket.
  pc::host::MakeNonBlocking(ends[1]);
  stream_.Attach(ends[0], true);
  far_ = ends[1];
  SendOutputThrough(stream_);
}

SocketLine::~SocketLine() {
  if (far_ >= 0) close(far_);
}

std::optional<pc::host::ReceivedByte> SocketLine::Receive() {
  std::optional<uint8_t> byte = stream_.Read();
  if (!byte) return std::nullopt;
  // The exchange clears the marks, so they go with one byte; while no byte waits, they are kept.
  return pc::host::ReceivedByte{*byte, std::exchange(nextErrors_, uint8_t{0})};
}

void SocketLine::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // One call may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into an error
    // instead of SIGPIPE.
    ssize_t n = send(far_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("the test line's far end cannot send");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string SocketLine::TakeArrived() {
  std::string arrived;
  char chunk[4096];
  for (;;) {
    ssize_t n = recv(far_, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    arrived.append(chunk, static_cast<size_t>(n));
  }
  return arrived;
}

void SocketLine::ShrinkBuffers() {
  int smallest = 1;  // the kernel raises it to its minimum
  setsockopt(stream_.fd(), SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
  setsockopt(far_, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
}

}  // namespace sim

/*
 * Shuttles bytes between a line's descriptor and one end of a socket pair, translating them
 * through the line's protocol layers. Each direction has a queue, toProgram_ and toCaller_, which
 * Pump fills by reading and drains by sending. A full queue stops the reading that feeds it, so a
 * slow side holds back the other. The flags callerGone_ and programGone_ are never reset, so a
 * relay serves one program run.
 */
#include "pc/host/line_relay.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pc::host {
namespace {

constexpr size_t kReadChunk = 4096;

bool WouldBlock(int error) {
  // An interrupted call counts as not ready; a later pass tries again.
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

std::unique_ptr<LineRelay> LineRelay::For(LineStream& stream) {
  LineLayers* layers = stream.layers();
  if (layers == nullptr || !layers->HasProtocol() || !stream.IsOpen()) return nullptr;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
  // Only the relay's end is made non-blocking, as Pump reads it without knowing whether anything
  // is there.
  MakeNonBlocking(pair[0]);
  std::unique_ptr<LineRelay> relay(new LineRelay(stream.fd(), *layers, pair[0], pair[1]));
  relay->toProgram_ = stream.TakeBufferedInput();
  return relay;
}

LineRelay::LineRelay(int lineFd, LineLayers& layers, int ownEnd, int programEnd)
    : lineFd_(lineFd), layers_(layers), ownEnd_(ownEnd), programEnd_(programEnd) {}

LineRelay::~LineRelay() {
  if (programEnd_ >= 0) close(programEnd_);
  if (ownEnd_ >= 0) close(ownEnd_);
}

// While this copy stays open, the relay's end would see no end of file when the program exits.
void LineRelay::ProgramStarted() {
  if (programEnd_ >= 0) close(programEnd_);
  programEnd_ = -1;
}

void LineRelay::AddPollDescriptors(std::vector<pollfd>& fds) const {
  if (!callerGone_) {
    // An entry without events is left out altogether, because poll would still report a hang-up or
    // error on it.
    short events = toProgram_.size() < kHeldLimit ? POLLIN : 0;
    if (!toCaller_.empty()) events |= POLLOUT;
    if (events != 0) fds.push_back({lineFd_, events, 0});
  }
  if (!programGone_) {
    short events = toCaller_.size() < kHeldLimit && !callerGone_ ? POLLIN : 0;
    if (!toProgram_.empty()) events |= POLLOUT;
    if (events != 0) fds.push_back({ownEnd_, events, 0});
  }
}

void LineRelay::Pump() {
  // Both reads come before the sends, so fresh bytes and layer replies can leave in the same pass.
  // toProgram_ also gets a last send before CallerHasGone shuts the pair.
  FromCaller();
  FromProgram();
  Send(ownEnd_, toProgram_, programGone_);
  Send(lineFd_, toCaller_, callerGone_);
  if (callerGone_) CallerHasGone();
}

void LineRelay::FromCaller() {
  // The limit is tested before the read, so a chunk may carry the queue past it.
  if (callerGone_ || toProgram_.size() >= kHeldLimit) return;
  uint8_t chunk[kReadChunk];
  ssize_t n = read(lineFd_, chunk, sizeof chunk);
  if (n < 0 && WouldBlock(errno)) return;
  if (n <= 0) {
    callerGone_ = true;
    return;
  }
  LineBytes reply;
  layers_.ProtocolFromCaller(std::span<const uint8_t>(chunk, static_cast<size_t>(n)), toProgram_,
                             reply);
  toCaller_.insert(toCaller_.end(), reply.begin(), reply.end());
}

void LineRelay::FromProgram() {
  if (programGone_ || callerGone_ || toCaller_.size() >= kHeldLimit) return;
  uint8_t chunk[kReadChunk];
  ssize_t n = read(ownEnd_, chunk, sizeof chunk);
  if (n < 0 && WouldBlock(errno)) return;
  if (n <= 0) {
    programGone_ = true;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) layers_.ProtocolToCaller(chunk[i], toCaller_);
}

void LineRelay::Send(int fd, LineBytes& bytes, bool& gone) {
  size_t sent = 0;
  while (!gone && sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && WouldBlock(errno)) {
      break;
    } else {
      gone = true;
    }
  }
  // After a partial send the unsent tail stays at the front, keeping the byte order.
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(sent));
  if (gone) bytes.clear();
}

// The program sees the end of its input and a failing write, as it would
// on the socket itself.
void LineRelay::CallerHasGone() {
  toCaller_.clear();
  if (!programGone_) shutdown(ownEnd_, SHUT_RDWR);
  programGone_ = true;
}

void LineRelay::Finish(int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!callerGone_ && std::chrono::steady_clock::now() < deadline) {
    Pump();
    // Stops early once the program's side is gone and nothing waits for the caller; otherwise the
    // deadline ends the wait, looked at again after a poll of at most 10 ms.
    if (programGone_ && toCaller_.empty()) break;
    std::vector<pollfd> fds;
    AddPollDescriptors(fds);
    poll(fds.data(), fds.size(), 10);
  }
}

}  // namespace pc::host

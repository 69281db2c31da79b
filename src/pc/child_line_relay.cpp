#include "pc/child_line_relay.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "pc/host/line_binding.h"

namespace pc {
namespace {

// Enough to keep a streaming protocol busy; past it the side that is ahead waits.
constexpr size_t kHeldLimit = 65536;
constexpr size_t kReadChunk = 16384;
// Passes of Pump that each moved something, before the wait is asked again.
constexpr int kPassesPerPump = 64;

bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

ChildLineRelay::ChildLineRelay(host::LineBinding& line, std::string heldInput)
    : line_(line), toChild_(std::move(heldInput)) {}

ChildLineRelay::~ChildLineRelay() {
  if (host::LineStream* stream = line_.OutputStream()) stream->SetProgramRunning(false);
  CloseChildEnd();
  if (relayEnd_ >= 0) close(relayEnd_);
}

bool ChildLineRelay::Open() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  relayEnd_ = pair[0];
  childEnd_ = pair[1];
  fcntl(relayEnd_, F_SETFL, fcntl(relayEnd_, F_GETFL) | O_NONBLOCK);
  // A transfer's bytes are binary: a telnet line still escapes them, a
  // character set no longer translates them.
  if (host::LineStream* stream = line_.OutputStream()) stream->SetProgramRunning(true);
  return true;
}

void ChildLineRelay::CloseChildEnd() {
  if (childEnd_ >= 0) close(childEnd_);
  childEnd_ = -1;
}

void ChildLineRelay::AddPollDescriptors(std::vector<pollfd>& fds) const {
  short events = 0;
  if (toChildSent_ < toChild_.size()) events |= POLLOUT;
  if (!childOutputEnded_ && toCallerSent_ == toCaller_.size()) events |= POLLIN;
  if (events != 0) fds.push_back({relayEnd_, events, 0});
  bool wantInput = !callerGone_ && toChild_.size() - toChildSent_ < kHeldLimit;
  line_.AddPollDescriptors(fds, wantInput);
}

// A pass sends the line's held bytes first, so that the room this makes is
// filled in the same pass: a pass that moves nothing then leaves the line
// full (the wait asks it for room), the socket full (likewise), or nothing
// that could go. Sent after the moves, they would make room that no
// descriptor reports, and the wait would sleep through it.
bool ChildLineRelay::Pump() {
  for (int pass = 0; pass < kPassesPerPump; ++pass) {
    line_.Service();
    bool moved = MoveToChild();
    moved = TakeFromChild() || moved;
    moved = MoveToCaller() || moved;
    NoticeCallerGone();
    if (!moved) return false;
  }
  // Bytes the line has read may still wait in it, which no descriptor shows.
  return true;
}

bool ChildLineRelay::MoveToChild() {
  bool moved = false;
  while (!callerGone_ && toChild_.size() - toChildSent_ < kHeldLimit) {
    std::optional<host::ReceivedByte> byte = line_.Receive();
    if (!byte) break;
    toChild_ += static_cast<char>(byte->value);
    moved = true;
  }
  while (toChildSent_ < toChild_.size()) {
    ssize_t sent = send(relayEnd_, toChild_.data() + toChildSent_, toChild_.size() - toChildSent_,
                        MSG_NOSIGNAL);
    if (sent > 0) {
      toChildSent_ += static_cast<size_t>(sent);
      moved = true;
      continue;
    }
    // The child no longer reads: what it would have read goes nowhere.
    if (sent < 0 && !WouldBlock(errno)) toChildSent_ = toChild_.size();
    break;
  }
  if (toChildSent_ == toChild_.size()) {
    toChild_.clear();
    toChildSent_ = 0;
  }
  return moved;
}

bool ChildLineRelay::TakeFromChild() {
  if (childOutputEnded_ || toCallerSent_ < toCaller_.size()) return false;
  toCaller_.resize(kReadChunk);
  toCallerSent_ = 0;
  ssize_t got = recv(relayEnd_, toCaller_.data(), toCaller_.size(), 0);
  toCaller_.resize(got > 0 ? static_cast<size_t>(got) : 0);
  if (got == 0 || (got < 0 && !WouldBlock(errno))) childOutputEnded_ = true;
  return got > 0;
}

bool ChildLineRelay::MoveToCaller() {
  size_t before = toCallerSent_;
  while (toCallerSent_ < toCaller_.size() &&
         line_.Transmit(static_cast<uint8_t>(toCaller_[toCallerSent_]))) {
    ++toCallerSent_;
  }
  return toCallerSent_ != before;
}

void ChildLineRelay::NoticeCallerGone() {
  if (callerGone_ || line_.Inputs().dcd) return;
  callerGone_ = true;
  toChild_.clear();
  toChildSent_ = 0;
  shutdown(relayEnd_, SHUT_WR);
}

void ChildLineRelay::Finish(int milliseconds) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  // The child is gone, so all it wrote is in the socket unless a program
  // it left behind still writes: that is not waited for.
  while (!callerGone_ && Clock::now() < deadline) {
    bool took = TakeFromChild();
    bool moved = MoveToCaller();
    bool pending = toCallerSent_ < toCaller_.size();
    if (!took && !moved && !pending) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (pending) line_.FlushHeldOutput(static_cast<int>(std::max<long>(left.count(), 1)));
    NoticeCallerGone();
  }
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (!callerGone_) line_.FlushHeldOutput(static_cast<int>(std::max<long>(left.count(), 0)));
  toChild_.clear();
  toChildSent_ = 0;
  if (relayEnd_ >= 0) close(relayEnd_);
  relayEnd_ = -1;
}

}  // namespace pc

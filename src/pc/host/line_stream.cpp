#include "pc/host/line_stream.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace pc::host {
namespace {

// Small reads while the door reads: what is read but not yet in the UART
// waits outside the machine's model of the wire. A program run on the line
// drains it as fast as the caller sends.
constexpr size_t kReadChunk = 64;
constexpr size_t kProgramReadChunk = 4096;

bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

LineStream::~LineStream() {
  Close();
}

void LineStream::AttachPair(int inFd, int outFd) {
  struct stat status;
  bool outIsSocket = fstat(outFd, &status) == 0 && S_ISSOCK(status.st_mode);
  Attach(inFd, false, false);
  outFd_ = outFd;
  outIsSocket_ = outIsSocket;
}

void LineStream::Attach(int fd, bool isSocket, bool owned) {
  Close();
  fd_ = outFd_ = fd;
  outIsSocket_ = isSocket;
  owned_ = owned;
  peerGone_ = false;
  writeLimit_ = OpenWriteLimit();
  if (layers_) {
    layerOut_.clear();
    layers_->Begin(layerOut_);
    HoldReply(layerOut_);
  }
}

void LineStream::UseLayers(std::unique_ptr<LineLayers> layers) {
  layers_ = layers && !layers->empty() ? std::move(layers) : nullptr;
  if (fd_ < 0 || peerGone_) return;
  writeLimit_ = OpenWriteLimit();
  if (!layers_) return;
  // A line whose caller is there from the start.
  layerOut_.clear();
  layers_->Begin(layerOut_);
  HoldReply(layerOut_);
}

void LineStream::SetProgramRunning(bool running) {
  // What the door wrote before goes as the door's, translated.
  HeldToWire();
  programRunning_ = running;
  if (fd_ >= 0 && !peerGone_) writeLimit_ = OpenWriteLimit();
}

void LineStream::Close() {
  if (fd_ >= 0 && owned_) close(fd_);
  fd_ = outFd_ = -1;
  writeLimit_ = 0;
  in_.clear();
  inPos_ = 0;
  outSize_ = 0;
  wire_.clear();
  wireSent_ = 0;
}

size_t LineStream::ReadRaw(uint8_t* into, size_t room) {
  if (fd_ < 0 || peerGone_) return 0;
  ssize_t n = read(fd_, into, room);
  if (n > 0) return static_cast<size_t>(n);
  // EOF, or EIO from a pseudo-terminal whose other side has closed.
  if (n == 0 || !WouldBlock(errno)) PeerHasGone();
  return 0;
}

void LineStream::Fill() {
  if (Filtering()) return FillThroughLayers();
  in_.resize(programRunning_ ? kProgramReadChunk : kReadChunk);
  inPos_ = 0;
  in_.resize(ReadRaw(in_.data(), in_.size()));
}

// A read may hold nothing for the door (a negotiation, a command): the next
// is tried at once, a few times, so that a key behind it is not left for
// the next idle pass; a caller who sends only commands cannot hold the
// machine here.
void LineStream::FillThroughLayers() {
  constexpr int kReadsAtOnce = 8;
  in_.clear();
  inPos_ = 0;
  uint8_t chunk[kProgramReadChunk];
  size_t room = programRunning_ ? kProgramReadChunk : kReadChunk;
  for (int read = 0; read < kReadsAtOnce && in_.empty(); ++read) {
    size_t got = ReadRaw(chunk, room);
    if (got == 0) return;
    FromCallerThroughLayers(std::span<const uint8_t>(chunk, got));
  }
}

void LineStream::FromCallerThroughLayers(std::span<const uint8_t> bytes) {
  layerReply_.clear();
  if (programRunning_) {
    layers_->ProtocolFromCaller(bytes, in_, layerReply_);
  } else {
    layers_->FromCaller(bytes, in_, layerReply_);
  }
  HoldReply(layerReply_);
}

void LineStream::HeldToWire() {
  if (outSize_ == 0 || (!layers_ && !WireWaiting())) return;
  if (wireSent_ > 0) {
    wire_.erase(wire_.begin(), wire_.begin() + static_cast<std::ptrdiff_t>(wireSent_));
    wireSent_ = 0;
  }
  std::span<const uint8_t> held(out_.data(), outSize_);
  if (!Filtering()) {
    wire_.insert(wire_.end(), held.begin(), held.end());
  } else if (programRunning_) {
    layers_->ProtocolToCaller(held, wire_);
  } else {
    layers_->ToCaller(held, wire_);
  }
  outSize_ = 0;
}

void LineStream::HoldReply(const LineBytes& reply) {
  if (reply.empty() || fd_ < 0 || peerGone_) return;
  if (WireUnsent() + reply.size() > kWireLimit) Flush();
  if (WireUnsent() + reply.size() > kWireLimit) return;
  HeldToWire();
  wire_.insert(wire_.end(), reply.begin(), reply.end());
}

std::optional<uint8_t> LineStream::Read() {
  if (!HasBufferedInput()) Fill();
  if (!HasBufferedInput()) return std::nullopt;
  return in_[inPos_++];
}

bool LineStream::WriteWhenFull(uint8_t value) {
  if (fd_ < 0 || peerGone_) return true;  // nobody listens: the byte goes nowhere
  if (outSize_ >= kHeldOutputLimit) Flush();
  if (outSize_ >= kHeldOutputLimit) return false;
  out_[outSize_++] = value;
  return true;
}

void LineStream::Flush() {
  if (!layers_ && !WireWaiting()) return SendHeld();
  // The held bytes pass the layers once the wire has room for what they make.
  if (WireUnsent() < kWireLimit) HeldToWire();
  SendWire();
}

void LineStream::SendWire() {
  while (fd_ >= 0 && !peerGone_ && WireWaiting()) {
    const uint8_t* data = wire_.data() + wireSent_;
    size_t size = WireUnsent();
    ssize_t n = outIsSocket_ ? send(outFd_, data, size, MSG_NOSIGNAL) : write(outFd_, data, size);
    if (n > 0) {
      wireSent_ += static_cast<size_t>(n);
    } else if (n < 0 && WouldBlock(errno)) {
      break;
    } else {
      PeerHasGone();
    }
  }
  if (peerGone_ || !WireWaiting()) {
    wire_.clear();
    wireSent_ = 0;
  }
  if (peerGone_) outSize_ = 0;
}

void LineStream::SendHeld() {
  size_t sent = 0;
  while (fd_ >= 0 && !peerGone_ && sent < outSize_) {
    const uint8_t* data = out_.data() + sent;
    size_t size = outSize_ - sent;
    ssize_t n = outIsSocket_ ? send(outFd_, data, size, MSG_NOSIGNAL) : write(outFd_, data, size);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && WouldBlock(errno)) {
      break;
    } else {
      PeerHasGone();  // EPIPE, ECONNRESET, EIO: the caller has gone
    }
  }
  if (peerGone_) {
    outSize_ = 0;
  } else if (sent > 0) {
    std::memmove(out_.data(), out_.data() + sent, outSize_ - sent);
    outSize_ -= sent;
  }
}

void LineStream::CheckPeer() {
  if (fd_ < 0 || peerGone_ || HasBufferedInput()) return;
  pollfd one{fd_, POLLIN | POLLRDHUP, 0};
  if (poll(&one, 1, 0) <= 0) return;
  if ((one.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) == 0) return;
  int waiting = 0;
  if (ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) PeerHasGone();
}

void LineStream::FlushBlocking(int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  Flush();
  while (HasHeldOutput() && fd_ >= 0 && !peerGone_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd one{outFd_, POLLOUT, 0};
    poll(&one, 1, static_cast<int>(left.count()));
    Flush();
  }
}

void LineStream::AddPollDescriptor(std::vector<pollfd>& fds, bool wantInput) const {
  if (fd_ < 0 || peerGone_) return;
  short events = 0;
  if (wantInput && !HasBufferedInput()) events |= POLLIN;
  if (HasHeldOutput() && outFd_ == fd_) events |= POLLOUT;
  if (events != 0) fds.push_back({fd_, events, 0});
  if (HasHeldOutput() && outFd_ != fd_) fds.push_back({outFd_, POLLOUT, 0});
}

}  // namespace pc::host

#pragma once

#include <poll.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pc/host/line_layer.h"
#include "pc/host/non_blocking.h"

namespace pc::host {

// A connected, non-blocking host descriptor seen as the wire: reads on demand
// (so nothing is taken from the host before the UART has room), writes held
// back while the host cannot take them, and the far end going away noticed
// as a state, not an error.
class LineStream {
 public:
  static constexpr size_t kHeldOutputLimit = 4096;

  LineStream() = default;
  ~LineStream();
  LineStream(const LineStream&) = delete;
  LineStream& operator=(const LineStream&) = delete;

  // Takes the descriptor; `owned` descriptors are closed with the stream.
  // The layers begin anew with each call.
  void Attach(int fd, bool isSocket, bool owned = true);
  // A wire of two descriptors, one read and one written (standard input and
  // output); neither is closed with the stream.
  void AttachPair(int inFd, int outFd);
  // Puts filters (telnet, a character set) between the descriptor and the
  // UART, for every call from now on. Without them bytes pass untouched.
  void UseLayers(std::unique_ptr<LineLayers> layers);
  bool HasLayers() const { return layers_ != nullptr; }
  // While a program run on the line speaks through it (a transfer), only the
  // protocol layers (telnet) stay between it and the caller: its bytes are
  // binary, so no character set translates them.
  void SetProgramRunning(bool running);
  LineLayers* layers() const { return layers_.get(); }
  // Closes (or lets go of) the descriptor; held bytes are dropped.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The far end closed its side or the descriptor failed.
  bool PeerGone() const { return peerGone_; }
  int fd() const { return fd_; }

  std::optional<uint8_t> Read();
  // Every byte the caller is sent passes here: the common case, room in the
  // held output, is inline.
  bool Write(uint8_t value) {
    if (HasRoom()) {
      Hold(value);
      return true;
    }
    return WriteWhenFull(value);
  }
  // Room in the held output for one more byte, while a far end listens; a
  // byte held then (Hold) is what Write would do with it.
  bool HasRoom() const { return outSize_ < writeLimit_; }
  void Hold(uint8_t value) { out_[outSize_++] = value; }
  void Flush();
  // Looks whether the far end has gone without reading: set once nothing it
  // sent is left to read.
  void CheckPeer();
  // Waits up to the given time for held bytes to leave (at the end of a run).
  void FlushBlocking(int milliseconds);
  bool HasHeldOutput() const { return outSize_ != 0 || WireWaiting(); }
  bool HasBufferedInput() const { return inPos_ < in_.size(); }
  void AddPollDescriptor(std::vector<pollfd>& fds, bool wantInput) const;

 private:
  void Fill();
  // Reads what the descriptor has, up to `room` bytes; 0 when nothing came.
  size_t ReadRaw(uint8_t* into, size_t room);
  void FillThroughLayers();
  bool WriteWhenFull(uint8_t value);
  // A layer's answer to the caller, held after the door's bytes; dropped
  // when the caller has let that much go unread.
  void HoldReply(const LineBytes& reply);
  // Whether bytes pass through layers now, and which of them.
  bool Filtering() const { return layers_ && (!programRunning_ || layers_->HasProtocol()); }
  void FromCallerThroughLayers(std::span<const uint8_t> bytes);
  // On a line with layers the door's held bytes pass them as one run, on
  // their way to the wire's own buffer, and leave from there.
  void HeldToWire();
  bool WireWaiting() const { return wireSent_ < wire_.size(); }
  size_t WireUnsent() const { return wire_.size() - wireSent_; }
  void SendHeld();
  void SendWire();
  size_t OpenWriteLimit() const { return kHeldOutputLimit; }
  void PeerHasGone() {
    peerGone_ = true;
    writeLimit_ = 0;
  }

  int fd_ = -1;
  int outFd_ = -1;  // fd_, unless the wire is a pair
  bool outIsSocket_ = false;
  bool owned_ = true;
  bool peerGone_ = false;
  std::vector<uint8_t> in_;
  size_t inPos_ = 0;
  std::array<uint8_t, kHeldOutputLimit> out_;
  size_t outSize_ = 0;
  // The held output's room while a far end listens, none otherwise: the
  // write of every byte asks one question.
  size_t writeLimit_ = 0;
  std::unique_ptr<LineLayers> layers_;
  bool programRunning_ = false;
  LineBytes layerOut_, layerReply_;
  // What the layers made of the held bytes, and the replies after them, from
  // wireSent_ on. Filled only while less than kWireLimit waits, so it stays
  // bounded by that and by one held output at the layers' most expansion.
  static constexpr size_t kWireLimit = 4 * kHeldOutputLimit;
  LineBytes wire_;
  size_t wireSent_ = 0;
};

}  // namespace pc::host

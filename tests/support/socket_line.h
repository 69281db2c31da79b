#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/host/line_binding.h"
#include "pc/host/line_stream.h"

namespace sim {

// A caller's line over a real stream: one end of a socket pair is the line's
// output stream, as it is for a TCP or an inherited-descriptor binding, and
// the test holds the other end. On the host clock the UART writes the bytes of
// an idle transmitter straight into that stream; only a line like this one
// reaches that way outside the end-to-end runs.
//
// The modem lines are the test's to set; the caller starts connected.
class SocketLine final : public pc::host::LineBinding {
 public:
  SocketLine();
  ~SocketLine() override;
  SocketLine(const SocketLine&) = delete;
  SocketLine& operator=(const SocketLine&) = delete;

  void Service() override { stream_.Flush(); }
  std::optional<pc::host::ReceivedByte> Receive() override;
  pc::host::ModemInputs Inputs() const override { return inputs; }
  void SetOutputs(bool dtr, bool rts) override {
    dtrUp = dtr;
    rtsUp = rts;
  }

  // The far end: what the caller types, and what has reached the caller.
  void Send(std::string_view bytes);
  // The next byte the UART takes from the line comes with these LSR error bits.
  void MarkNextReceived(uint8_t errors) { nextErrors_ = errors; }
  // Everything that has arrived at the far end since the last call.
  std::string TakeArrived();
  // The smallest buffers the kernel allows, with the far end not reading:
  // the line backs up after a few kilobytes, so output can be held mid-text.
  void ShrinkBuffers();

  pc::host::ModemInputs inputs{true, true, false, true};
  bool dtrUp = false;
  bool rtsUp = false;

 private:
  pc::host::LineStream stream_;
  int far_ = -1;
  uint8_t nextErrors_ = 0;
};

}  // namespace sim

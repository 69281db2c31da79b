#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/host/line_stream.h"

namespace pc::host {

// How the UART is programmed: speed from the divisor, frame from the LCR.
struct LineSettings {
  uint32_t bitsPerSecond = 38400;
  uint8_t dataBits = 8;
  char parity = 'N';  // N, O, E, M (mark), S (space)
  uint8_t stopBits = 1;
  bool operator==(const LineSettings&) const = default;
};

// The modem's outputs as the UART's MSR sees them.
struct ModemInputs {
  bool cts = false;
  bool dsr = false;
  bool ri = false;
  bool dcd = false;
  bool operator==(const ModemInputs&) const = default;
};

// Errors that came with a received character, as LSR bits.
inline constexpr uint8_t kOverrunError = 0x02;
inline constexpr uint8_t kParityError = 0x04;
inline constexpr uint8_t kFramingError = 0x08;
inline constexpr uint8_t kBreakReceived = 0x10;

struct ReceivedByte {
  uint8_t value = 0;
  uint8_t errors = 0;
};

// The far side of one COM port: a byte stream with modem lines. Nothing here
// blocks except waiting for a caller when the port opens (bounded); a caller
// who goes away is carrier loss, never an error.
class LineBinding {
 public:
  virtual ~LineBinding() = default;

  // Moves what the host has ready: accepts a caller, sends held bytes, notices
  // hang-ups. Called on every idle pass.
  virtual void Service() = 0;
  // The next character from the caller, taken only when the UART has room.
  virtual std::optional<ReceivedByte> Receive() = 0;
  // Offers one character; false while the host cannot take more (the UART's
  // transmitter then stays busy). Without a caller the character is dropped.
  // Every byte sent comes here and every LSR read asks OutputPending: a
  // binding whose output goes through a stream names it once, and both go
  // to the stream without a call through the binding.
  bool Transmit(uint8_t value) {
    return output_ != nullptr ? output_->Write(value) : TransmitUnstreamed(value);
  }
  // Characters taken by Transmit that the host has not yet accepted.
  bool OutputPending() const { return output_ != nullptr && output_->HasHeldOutput(); }
  // The stream Transmit writes to, for the whole life of the binding; none
  // for a binding that takes its characters another way.
  LineStream* OutputStream() const { return output_; }

  virtual ModemInputs Inputs() const = 0;
  // Every MCR write. DTR written high on a port without a caller answers (waits
  // a bounded time for one); DTR falling hangs up.
  virtual void SetOutputs(bool dtr, bool rts) = 0;
  virtual void SetLine(const LineSettings& settings) { (void)settings; }
  virtual void SetBreak(bool on) { (void)on; }

  // Descriptors for the idle wait: POLLIN when the UART would take input,
  // POLLOUT only while output is held back.
  virtual void AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) {
    (void)fds;
    (void)wantInput;
  }
  // The host descriptor of the connected line (for a program that inherits
  // the caller's line), or -1.
  virtual int Descriptor() const { return -1; }
  // Sends what is held back, waiting up to the given time: before another
  // program takes the descriptor over.
  virtual void FlushHeldOutput(int milliseconds) { (void)milliseconds; }
  // Puts host state back (terminal modes, a link to the line); async-signal-safe.
  virtual void EmergencyRestore() {}
  // DTR rose on a line without a caller and the time given for one to come
  // has not yet passed: the machine idles until one comes or it has.
  virtual bool AwaitingCaller() { return false; }
  // The SysOp ended the wait: no caller is answered until DTR has dropped
  // and risen again.
  virtual void StopAwaitingCaller() {}

 protected:
  void SendOutputThrough(LineStream& stream) { output_ = &stream; }
  // Transmit for a binding without an output stream.
  virtual bool TransmitUnstreamed(uint8_t value) {
    (void)value;
    return true;
  }

 private:
  LineStream* output_ = nullptr;
};

// A port with nothing behind it: no carrier, output goes nowhere.
class NullLine final : public LineBinding {
 public:
  void Service() override {}
  std::optional<ReceivedByte> Receive() override { return std::nullopt; }
  ModemInputs Inputs() const override { return {}; }
  void SetOutputs(bool, bool) override {}
};

// How long a line waits for a caller once the door has raised DTR.
inline constexpr int kCallerWaitMilliseconds = 30000;

// What stops the binding a machine file names ("pty LINK", "tty DEVICE", ...)
// from being used, seen before anything is opened: a tty binding that is no
// terminal device, a link another running door holds. Empty when nothing does.
std::string BindingProblem(const std::string& kind, const std::string& argument);

// Builds the binding a machine file names ("pty LINK", "tty DEVICE",
// "tcp-listen HOST:PORT", "tcp HOST:PORT", "fd N", and the telnet kinds
// "telnet-listen HOST:PORT", "telnet HOST:PORT", "fd N telnet"). The raw
// kinds pass bytes untouched; `utf8` puts the character-set layer on any
// kind. On failure returns null and says why in `error`.
std::unique_ptr<LineBinding> MakeLineBinding(const std::string& text, std::string& error,
                                             int callerWaitMilliseconds = kCallerWaitMilliseconds,
                                             bool utf8 = false);

}  // namespace pc::host

#pragma once

#include <termios.h>

#include <string>

#include "pc/host/line_binding.h"
#include "pc/host/line_stream.h"

namespace pc::host {

// "tty DEVICE" (and "fd N" on a terminal): a host serial device in raw mode.
// Speed and frame follow the UART's divisor and LCR, DTR and RTS the MCR; CTS,
// DSR, DCD and RI come from the device's modem lines. A device without modem
// lines (a pseudo-terminal) has carrier while it is open.
class TtyLine final : public LineBinding {
 public:
  TtyLine() { SendOutputThrough(stream_); }
  ~TtyLine() override;

  bool OpenDevice(const std::string& device, std::string& error);
  // An inherited descriptor, left open at the end.
  bool Adopt(int fd, std::string& error);

  void Service() override;
  std::optional<ReceivedByte> Receive() override;
  ModemInputs Inputs() const override { return inputs_; }
  void SetOutputs(bool dtr, bool rts) override;
  void SetLine(const LineSettings& settings) override;
  void SetBreak(bool on) override;
  void AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) override;
  int Descriptor() const override { return stream_.fd(); }
  void FlushHeldOutput(int milliseconds) override { stream_.FlushBlocking(milliseconds); }
  void EmergencyRestore() override;

 private:
  bool Take(int fd, bool owned, std::string& error);
  void ReadModemLines();

  LineStream stream_;
  int fd_ = -1;  // kept for the emergency restore
  termios saved_{};
  bool haveSaved_ = false;
  bool hasModemLines_ = false;
  bool dtr_ = true;
  bool rts_ = true;
  ModemInputs inputs_;
};

// What is wrong with naming `device` in a tty binding, without opening it
// (opening a modem's line raises DTR): a file that exists and is no
// character device. Empty when nothing is seen wrong.
std::string NotATerminalDevice(const std::string& device);

}  // namespace pc::host

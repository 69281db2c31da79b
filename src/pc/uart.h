#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pc/clock.h"
#include "pc/host/idle_participant.h"
#include "pc/host/line_binding.h"
#include "pc/io_bus.h"
#include "pc/line_pacer.h"
#include "pc/machine_file.h"
#include "pc/pic.h"
#include "pc/uart_fifo.h"

namespace pc {

// The register model of an 8250-family UART as the door's driver programs it:
// 8250B (no scratch register), 16450, 16550 (its FIFO announced in the IIR but
// not working) and 16550A (16-byte FIFOs with trigger levels). The far side is
// a host line binding; bytes move in Service, paced by the clock, and only
// while there is room on the receiving side, so nothing is lost on the way.
class Uart : public IoDevice, public IdleParticipant {
 public:
  struct Wiring {
    const Clock* clock = nullptr;
    // The 8259 input the UART's interrupt output drives (gated by OUT2); it
    // changes twice for every byte sent, so it is wired, not called through.
    Pic::SourceLine irq;
    // An instruction boundary: the machine takes a pending interrupt there.
    std::function<void()> interruptPoint;
  };

  static constexpr size_t kFifoSize = 16;

  Uart(UartType type, std::unique_ptr<host::LineBinding> line, Wiring wiring);
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  uint8_t ReadPort(uint16_t offset) override;
  void WritePort(uint16_t offset, uint8_t value) override;

  void Service() override;
  bool Settled() const override { return transmitterEmptied_; }
  void AddPollDescriptors(std::vector<pollfd>& fds) override;

  UartType type() const { return type_; }
  host::LineBinding& line() { return *line_; }
  void ReplaceLine(std::unique_ptr<host::LineBinding> line);
  // The line as the divisor and LCR program it.
  host::LineSettings Settings() const;
  bool InterruptOutput() const { return irqLevel_; }
  // No interrupt is enabled: the door's driver has let go of the port, and
  // another program may have the line.
  bool Released() const { return ier_ == 0; }

 private:
  struct Received {
    uint8_t value;
    uint8_t errors;
  };

  uint8_t ReadOtherPort(uint16_t offset);
  void WriteOtherPort(uint16_t offset, uint8_t value);
  uint8_t ReadData();
  uint8_t ReadInterruptId();
  uint8_t ReadQuietInterruptId();
  void WriteQuietData(uint8_t value);
  bool IsQuiet() const;
  bool QuietNow() const { return fastPaths_ && IsQuiet(); }
  void CheckFastPathState() const;
  void TakeTransmitEmpty();
  uint8_t TransmitterStatus() const;
  uint8_t ReadLineStatus();
  bool ErrorInFifo() const;
  uint8_t ReadModemStatus();
  void WriteData(uint8_t value);
  void WriteDataToBusyTransmitter(uint8_t value);
  void WriteInterruptEnable(uint8_t value);
  void WriteFifoControl(uint8_t value);
  void WriteLineControl(uint8_t value);
  void WriteModemControl(uint8_t value);

  bool FifoMode() const { return fifoEnabled_ && type_ == UartType::k16550A; }
  size_t ReceiveCapacity() const { return FifoMode() ? kFifoSize : 1; }
  size_t TransmitCapacity() const { return FifoMode() ? kFifoSize : 1; }
  bool ReceivedDataInterrupt() const;
  uint8_t PendingCause() const;
  bool Loopback() const { return (mcr_ & 0x10) != 0; }
  double CharactersPerSecond() const;

  void Receive(const host::ReceivedByte& byte);
  void RevealHeadErrors();
  void LoadShiftRegister();
  bool SendShiftRegister();
  void PumpTransmitter();
  void PumpReceiver();
  void SampleModemInputs();
  void UpdateIrq();
  void SetIrqOutput(bool level) {
    if (level == irqLevel_) return;
    irqLevel_ = level;
    wiring_.irq.Change(level);
  }
  void InterruptPoint();
  void ApplyLineSettings();

  UartType type_;
  bool fastPaths_;  // false: every access takes the general way (pc::generalPathsOnly)
  std::unique_ptr<host::LineBinding> line_;
  Wiring wiring_;
  bool hostPaced_;  // on the host clock a character leaves as soon as it is written
  LinePacer transmitPacer_;
  LinePacer receivePacer_;

  // The state a BIOS-era BBS leaves behind: 38,400 bps 8N1, DTR, RTS and OUT2 up.
  uint16_t divisor_ = 3;
  uint8_t lcr_ = 0x03;
  uint8_t mcr_ = 0x0B;
  // OUT2 enables the PC's driver for the IRQ line; loopback disconnects it.
  bool irqGate_ = true;
  uint8_t ier_ = 0;
  uint8_t scratch_ = 0;
  bool fifoEnabled_ = false;  // FCR bit 0; on a 16550 it only shows in the IIR
  uint8_t iirFifoBits_ = 0;   // what the IIR's top bits say of the FIFOs
  size_t receiveTrigger_ = 1;

  UartFifo<Received, kFifoSize> receive_;
  uint8_t lastReceived_ = 0;
  uint8_t lineErrors_ = 0;  // LSR bits 1-4 until LSR is read
  bool receiveTimeout_ = false;

  UartFifo<uint8_t, kFifoSize> transmit_;
  std::optional<uint8_t> shiftRegister_;
  bool transmitterEmptied_ = false;      // the last Service saw the transmitter run empty
  bool transmitEmptyInterrupt_ = false;  // THRE latched: cleared by IIR read or THR write

  uint8_t modemInputs_ = 0;  // MSR bits 4-7
  uint8_t modemDeltas_ = 0;  // MSR bits 0-3
  // IsQuiet as of the last change to a cause or to LCR: the IIR, the LSR and
  // the THR then skip what cannot apply.
  bool quiet_ = false;
  bool irqLevel_ = false;
  std::optional<host::LineSettings> appliedSettings_;
  host::LineStream* lineOutput_;  // the line's OutputStream, or none
};

}  // namespace pc

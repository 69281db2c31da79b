#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/uart_registers.h"
#include "term/serial/line_settings.h"
#include "term/serial/port_options.h"
#include "term/serial/port_status.h"
#include "term/serial/ring_buffer.h"
#include "term/serial/serial_driver.h"
#include "term/serial/uart_class.h"
#include "term/serial/uart_state.h"

namespace serial {

// The interrupts the driver enables: received data, line status and modem
// status always, transmitter empty while it has something to send.
inline constexpr uint8_t kIerNormal =
    pc::uart::kIerReceived | pc::uart::kIerLineStatus | pc::uart::kIerModemStatus;
inline constexpr uint8_t kIerTransmitting = kIerNormal | pc::uart::kIerTransmitEmpty;

// The door's port: one open UART of the driver with its two rings, line
// settings and flow-control state. Every operation leaves its result in
// PortStatus; nothing here throws for a port error. The timed operations call
// the wait hook on every pass of their wait and end early when it returns
// true.
//
// The interrupt handler and the door's code share the state; the door's side
// changes ring positions and counts only with interrupts off. The driver
// creates the object (OpenPortRecord), keeps it in its table and its interrupt
// entry, and takes the UART back from it on close or at exit, so it is the
// one friend. The implementation is split by concern: the line and modem
// lines (port_line.cpp), bytes in and out (port_bytes.cpp), strings, blocks
// and timed waits (serial_port.cpp), flow control (port_flow.cpp), the
// interrupt handler (port_interrupt.cpp), and taking and giving back the UART
// (port_uart_state.cpp).
class SerialPort {
 public:
  SerialPort(SerialDriver& driver, uint8_t portIndex);
  ~SerialPort();  // Close
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Operations in slot order.
  // Closes the port (also done by the driver's exit procedure); after it the
  // object may only be destroyed.
  void Close();
  void SetLine(uint32_t speed, Parity parity, uint8_t dataBits, uint8_t stopBits);
  LineSettings GetLine(bool fromHardware);
  void SetModemLines(bool dtr, bool rts);
  ModemLines GetModemLines() const;
  uint8_t GetByte();             // FFh and PortStatus 2922 when nothing is waiting
  uint8_t PeekByte(uint16_t n);  // n = 0 is the next byte
  void PutByte(uint8_t byte);
  void StartTransmit();
  bool ByteReady() const { return input_.count() > 0; }
  bool TransmitReady() const { return !output_.full(); }
  void SendBreak();
  void Activate(bool installVector);
  void Deactivate(bool restoreVector);
  void SaveState(UartState& state);
  void RestoreState(const UartState& state);
  void ReportPortError(uint16_t code);
  // Terminators are matched as a set of bytes; maximum 0 means up to 255.
  std::string GetString(uint8_t maximum, std::string_view terminators);
  uint16_t GetBlock(uint8_t* buffer, uint16_t maximum, std::string_view terminators);
  uint16_t GetBlockDirect(uint8_t* buffer, uint16_t count, std::string_view terminators);
  void PutString(std::string_view text);
  void PutBlock(const uint8_t* buffer, uint16_t length);
  // Several bytes at once, with interrupts off for the whole copy.
  void PutBlockDirect(const uint8_t* buffer, uint16_t length);
  uint16_t InputUsed() const { return input_.count(); }
  uint16_t InputFree() const { return input_.free(); }
  uint16_t OutputUsed() const { return output_.count(); }
  uint16_t OutputFree() const { return output_.free(); }
  void FlushInput();
  void FlushOutput();
  void DrainOutput(uint32_t ticks);
  void EnableSoftwareFlow(uint16_t full, uint16_t resume);
  void DisableSoftwareFlow();
  uint8_t SoftwareFlowState() const;  // 0 off, 1 on, 2 output held, 3 input held, 4 both
  void ResumeSoftwareFlow();
  void SetFlowChars(uint8_t xon, uint8_t xoff);
  void EnableHardwareFlow(uint16_t full, uint16_t resume, uint8_t flowOptions);
  void DisableHardwareFlow();
  uint8_t HardwareFlowState() const;  // 0 off, 1 on, 2 output held, 3 input held, 4 both
  uint8_t ModemControl() const { return modemControl_; }
  uint8_t ModemStatus(uint8_t keepMask);
  uint8_t LineControl() const { return lineControl_; }
  uint8_t LineErrors();
  bool WaitHook() { return waitHook_ ? waitHook_() : false; }

  // What the door calls besides.
  void SetOptions(uint16_t bits);
  void ClearOptions(uint16_t bits);
  uint16_t Options() const { return options_; }
  void SetWaitHook(std::function<bool()> hook) { waitHook_ = std::move(hook); }
  // Empty: the default, which does nothing.
  void SetErrorProcedure(std::function<void(uint16_t)> procedure) {
    errorProcedure_ = std::move(procedure);
  }
  bool CarrierDetect();
  // No byte (nullopt) after a time-out or a stop by the wait hook.
  std::optional<uint8_t> ReadByteTimed(uint32_t ticks);
  void SendByteTimed(uint8_t byte, uint32_t ticks);
  void SendStringTimed(std::string_view text, uint32_t ticks);
  // Reads the LSR now, so that a transmitter that has just emptied is seen.
  bool TransmitterEmpty();
  // Waits, at most `ticks`, until the transmitter has shifted out its last
  // byte; the wait hook may end it early. False when it did not.
  bool WaitTransmitterEmpty(uint32_t ticks);

  uint16_t PortStatus() const { return driver_.PortStatus(); }
  // Whether the last operation reported `code` (a base code, without kReportOffset).
  bool Reported(uint16_t code) const { return PortStatus() == code + kReportOffset; }
  uint8_t portIndex() const { return portIndex_; }
  // Where the driver found the UART, and what it is.
  uint16_t base() const { return registers_.base(); }
  uint8_t irq() const { return irq_; }
  UartClass uartClass() const { return uartClass_; }

 private:
  friend class SerialDriver;

  pc::IoBus& io() { return bus_; }
  pc::Cpu& cpu();
  uint8_t In(uint16_t reg) { return registers_.In(reg); }
  void Out(uint16_t reg, uint8_t value) { registers_.Out(reg, value); }
  void SetStatus(uint16_t code);
  void ResetStatus() { SetStatus(kNoError); }

  // --- the line ---
  // Reads the UART's LCR and MCR into the shadows and decodes the line settings.
  void ReadLineSettingsFromUart();
  void WriteModemControl(uint8_t value);
  // The error and break bits are events and stay until read out; the two
  // transmitter bits say how things are now.
  void AccumulateLineStatus(uint8_t value) {
    constexpr uint8_t kStateBits =
        pc::uart::kLsrTransmitHoldingEmpty | pc::uart::kLsrTransmitterEmpty;
    lineStatus_ =
        static_cast<uint8_t>(((lineStatus_ | value) & ~kStateBits) | (value & kStateBits));
  }
  void ReadLineAndModemStatus();
  void ClearPendingReads();  // RBR and IIR
  uint8_t MaskPort() const;
  uint8_t MaskBit() const;
  // The hardware half of closing: the UART, the vector and the 8259 as the
  // options say they are to be left.
  void ReleaseUart();

  // --- bytes and texts ---
  // PutByte for each byte while the ring has room, for a caller that holds
  // interrupts off; returns how many went in.
  size_t PutWhileRoom(const uint8_t* bytes, size_t length);
  // PutByte for each byte until an error, the run of them under one CLI.
  void PutEach(const uint8_t* bytes, size_t length);
  uint16_t ReadInto(uint8_t* buffer, uint16_t maximum, std::string_view terminators,
                    bool lengthGiven);
  bool IsTerminator(uint8_t byte, std::string_view terminators) const;
  // Idles until the condition holds. False when the time ran out or the wait
  // hook stopped the wait, with kTimeOut or kWaitStopped reported.
  bool WaitUntil(const std::function<bool()>& condition, uint32_t ticks);

  // --- flow control and the transmitter ---
  // Output is held while a line required for sending (CTS for the door) is
  // not in its active state, or after the caller sent XOFF. Both masks are 0
  // while hardware flow is off.
  bool OutputHeld() const {
    return (modemStatus_ & statusMask_) != statusExpected_ || (softwareFlow_ && xoffReceived_);
  }
  bool WaitForTransmitterReady();
  void SendFlowCharNow(uint8_t character);
  void TransmitNextByte(bool holdingEmpty = false);
  void ResumeInputFlow();

  // --- the interrupt handler, entered through the port's interrupt entry ---
  void HandleInterrupt();
  void OnModemStatus();
  uint8_t OnTransmitterEmpty(uint8_t transmitEmptyId, int& causes);
  uint8_t NextInterruptId(int causes);
  void OnReceivedData(uint8_t interruptId);
  bool ReceiveByte(uint8_t byte);
  void OnLineStatus();
  void EndOfInterrupt();

  SerialDriver& driver_;
  uint8_t portIndex_;
  pc::IoBus& bus_;
  // The UART's registers; aimed at its base when the driver finds it.
  pc::IoBus::Window registers_{bus_};
  bool fastPaths_;  // false: the handler takes the general way (pc::generalPathsOnly)
  uint8_t irq_ = 0;
  uint8_t vector_ = 0;
  uint16_t options_ = 0;

  RingBuffer input_;
  uint16_t overflowCount_ = 0;  // bytes lost because the input ring was full
  RingBuffer output_;

  LineSettings line_;
  uint8_t lineControl_ = 0;   // LCR shadow
  uint8_t modemControl_ = 0;  // MCR shadow
  uint8_t interruptEnable_ = 0;

  uint8_t modemStatus_ = 0;  // last MSR, change bits kept until read out
  uint8_t lineStatus_ = 0;   // every LSR read ORed in

  bool transmitterIdle_ = true;
  bool transmitInterruptOn_ = false;
  bool is8250B_ = false;
  UartClass uartClass_ = UartClass::kNoUart;

  // XON/XOFF.
  bool softwareFlow_ = false;
  uint16_t softwareFull_ = 0;
  uint16_t softwareResume_ = 0;
  uint8_t xonChar_ = kDefaultXon;
  uint8_t xoffChar_ = kDefaultXoff;
  bool xoffReceived_ = false;  // output held
  bool xoffSent_ = false;      // input held
  // A flow character that found the transmitter busy goes out before the next byte.
  std::optional<uint8_t> pendingFlowChar_;

  // RTS/CTS.
  uint8_t statusMask_ = 0;      // MSR lines output needs
  uint8_t statusExpected_ = 0;  // and their active states
  uint8_t controlMask_ = 0;     // MCR lines that hold input back
  uint8_t controlActive_ = 0;   // and their active states
  uint16_t hardwareFull_ = 0;
  uint16_t hardwareResume_ = 0;
  bool hardwareInputHeld_ = false;

  // The driver's bookkeeping.
  UartState savedAtOpen_;
  pc::InterruptHandler vectorAtOpen_;
  int slot_ = -1;
  int interruptEntry_ = -1;  // 0..3
  bool open_ = false;

  std::function<void(uint16_t)> errorProcedure_;  // empty: the default, which does nothing
  std::function<bool()> waitHook_;                // empty: the default, which returns false
};

// Opens port index (0 is COM1) at speed with the driver's defaults for the
// line, the buffer sizes and the options. Null, with PortStatus set, on failure.
std::unique_ptr<SerialPort> OpenPort(SerialDriver& driver, uint8_t portIndex, uint32_t speed);

}  // namespace serial

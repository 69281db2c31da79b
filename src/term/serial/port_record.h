#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/uart_registers.h"
#include "term/serial/line_settings.h"
#include "term/serial/port_options.h"
#include "term/serial/ring_buffer.h"
#include "term/serial/uart_class.h"
#include "term/serial/uart_state.h"

namespace pc {
class IoBus;
class Cpu;
}  // namespace pc

namespace serial {

class SerialDriver;

// The interrupts the driver enables: received data, line status and modem
// status always, transmitter empty while it has something to send.
inline constexpr uint8_t kIerNormal =
    pc::uart::kIerReceived | pc::uart::kIerLineStatus | pc::uart::kIerModemStatus;
inline constexpr uint8_t kIerTransmitting = kIerNormal | pc::uart::kIerTransmitEmpty;

// Why the transmitter is holding output back.
enum class TransmitHold : uint8_t { kNone = 0, kHardware = 1, kXoff = 2 };

// One open port of the driver: the UART's address, the two rings, the line
// settings and flow-control state. The interrupt handler and the door's code
// share it; the door's side changes ring positions and counts only with
// interrupts off. Created and released by SerialDriver alone.
class PortRecord {
 public:
  PortRecord(SerialDriver& driver, uint8_t portIndex);
  PortRecord(const PortRecord&) = delete;
  PortRecord& operator=(const PortRecord&) = delete;

  // --- line and modem lines ---
  void SetLine(uint32_t speed, Parity parity, uint8_t dataBits, uint8_t stopBits);
  LineSettings GetLine(bool fromHardware);
  void SetModemLines(bool dtr, bool rts);
  ModemLines GetModemLines() const;
  void SendBreak();

  // --- bytes ---
  uint8_t GetByte();
  uint8_t PeekByte(uint16_t n);
  void PutByte(uint8_t byte);
  // PutByte for each byte while the ring has room, for a caller that holds
  // interrupts off; returns how many went in.
  size_t PutWhileRoom(const uint8_t* bytes, size_t length);
  void StartTransmit();
  bool ByteReady() const { return input.count() > 0; }
  bool TransmitReady() const { return !output.full(); }
  void FlushInput();
  void FlushOutput();
  // Several bytes at once, with interrupts off for the whole copy.
  void PutBlockDirect(const uint8_t* bytes, uint16_t length);

  // --- taking and giving back the UART ---
  void Activate(bool installVector);
  void Deactivate(bool restoreVector);
  void SaveState(UartState& state);
  void RestoreState(const UartState& state);
  // The hardware half of closing: the UART, the vector and the 8259 as the
  // options say they are to be left.
  void ReleaseUart();

  // --- flow control ---
  void EnableSoftwareFlow(uint16_t full, uint16_t resume);
  void DisableSoftwareFlow();
  uint8_t SoftwareFlowState() const;
  void ResumeSoftwareFlow();
  void SetFlowChars(uint8_t xon, uint8_t xoff);
  void EnableHardwareFlow(uint16_t full, uint16_t resume, uint8_t flowOptions);
  void DisableHardwareFlow();
  uint8_t HardwareFlowState() const;

  // --- status ---
  uint8_t ModemStatus(uint8_t keepMask);
  uint8_t LineErrors();
  // Reads the LSR now, so that a transmitter that has just emptied is seen.
  bool TransmitterEmpty();
  void ReportPortError(uint16_t code);
  bool CallWaitHook();

  // The common interrupt handler, entered through the port's interrupt entry.
  void HandleInterrupt();

  // Reads the UART's LCR and MCR into the shadows and decodes the line settings.
  void ReadLineSettingsFromUart();
  void SetStatus(uint16_t code);

  // --- the record ---
  SerialDriver& driver;
  // The UART's base port; the handler's register window is aimed at it.
  uint16_t base() const { return registers_.base(); }
  void SetBase(uint16_t port) { registers_.SetBase(port); }
  uint8_t portIndex = 0;
  uint8_t irq = 0;
  uint8_t vector = 0;
  uint16_t options = 0;

  RingBuffer input;
  uint16_t overflowCount = 0;  // bytes lost because the input ring was full
  RingBuffer output;

  LineSettings line;
  uint8_t lineControl = 0;   // LCR shadow
  uint8_t modemControl = 0;  // MCR shadow
  uint8_t interruptEnable = 0;

  uint8_t modemStatus = 0;  // last MSR, change bits kept until read out
  uint8_t lineStatus = 0;   // every LSR read ORed in

  bool transmitterIdle = true;
  bool transmitInterruptOn = false;
  bool outputBuffered = true;
  bool inputBuffered = true;
  bool is8250B = false;
  bool breakReceived = false;
  UartClass uartClass = UartClass::kNoUart;

  // XON/XOFF.
  bool softwareFlow = false;
  uint16_t softwareFull = 0;
  uint16_t softwareResume = 0;
  uint8_t xonChar = kDefaultXon;
  uint8_t xoffChar = kDefaultXoff;
  bool xoffReceived = false;  // output held
  bool xoffSent = false;      // input held
  // A flow character that found the transmitter busy goes out before the next byte.
  std::optional<uint8_t> pendingFlowChar;

  // RTS/CTS.
  uint8_t statusMask = 0;      // MSR lines output needs
  uint8_t statusExpected = 0;  // and their active states
  uint8_t controlMask = 0;     // MCR lines that hold input back
  uint8_t controlActive = 0;   // and their active states
  uint16_t hardwareFull = 0;
  uint16_t hardwareResume = 0;
  bool hardwareInputHeld = false;
  // Why output is held now: a line required for sending (CTS for the door)
  // is not in its active state, or the caller sent XOFF. Both masks are 0
  // while hardware flow is off.
  TransmitHold transmitHold() const {
    if ((modemStatus & statusMask) != statusExpected) return TransmitHold::kHardware;
    if (softwareFlow && xoffReceived) return TransmitHold::kXoff;
    return TransmitHold::kNone;
  }
  bool OutputHeld() const { return transmitHold() != TransmitHold::kNone; }

  UartState savedAtOpen;
  pc::InterruptHandler vectorAtOpen;
  int slot = -1;
  int interruptEntry = -1;  // 0..3
  bool open = false;

  std::function<void(uint16_t)> errorProcedure;  // empty: the default, which does nothing
  std::function<bool()> waitHook;                // empty: the default, which returns false

 private:
  pc::IoBus& io() { return bus_; }
  pc::Cpu& cpu();
  uint8_t In(uint16_t reg) { return registers_.In(reg); }
  void Out(uint16_t reg, uint8_t value) { registers_.Out(reg, value); }
  void WriteModemControl(uint8_t value);
  // The error and break bits are events and stay until read out; the two
  // transmitter bits say how things are now.
  void AccumulateLineStatus(uint8_t value) {
    constexpr uint8_t kStateBits =
        pc::uart::kLsrTransmitHoldingEmpty | pc::uart::kLsrTransmitterEmpty;
    lineStatus = static_cast<uint8_t>(((lineStatus | value) & ~kStateBits) | (value & kStateBits));
  }
  void ReadLineAndModemStatus();
  void ClearPendingReads();  // RBR and IIR
  uint8_t MaskPort() const;
  uint8_t MaskBit() const;

  bool WaitForTransmitterReady();
  void SendFlowCharNow(uint8_t character);
  void TransmitNextByte(bool holdingEmpty = false);
  void ResumeInputFlow();

  void OnModemStatus();
  uint8_t OnTransmitterEmpty(uint8_t transmitEmptyId, int& causes);
  uint8_t NextInterruptId(int causes);
  void OnReceivedData(uint8_t interruptId);
  bool ReceiveByte(uint8_t byte);
  void OnLineStatus();
  void EndOfInterrupt();

  pc::IoBus& bus_;
  pc::IoBus::Window registers_{bus_};
  bool fastPaths_;  // false: the handler takes the general way (pc::generalPathsOnly)
};

}  // namespace serial
